# The two entry points: `make run` and `make test` (see README.md).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
DISKETTE := diskette

.PHONY: run test deps build build-asan diskette format format-check bench clean

deps:
	@./scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVIVORA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

diskette: build
	@./scripts/make-diskette.sh $(BUILD) $(DISKETTE)

run: diskette
	@cd $(DISKETTE) && ./VITA1.EXE </dev/null
	@echo "printer output: $(DISKETTE)/LPT1.PRN"

# The layout of the sources is checked first: a file clang-format would change fails the test.
test: format-check build build-asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD)/bench/vita1_throughput
	@./$(BUILD)/bench/prn2pdf_throughput

format: deps
	@JOBS=$(JOBS) ./scripts/format.sh

format-check: deps
	@JOBS=$(JOBS) ./scripts/format.sh --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DISKETTE)
