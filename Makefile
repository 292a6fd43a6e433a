# The two entry points: `make run` and `make test` (see README.md).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
DISKETTE := diskette

.PHONY: run test deps build build-asan diskette format bench fuzz clean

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

test: build build-asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD)/bench/vita1_throughput
	@./$(BUILD)/bench/appraise_throughput
	@./$(BUILD)/bench/prn2pdf_throughput

# The parser harnesses under libFuzzer: FUZZ_SECONDS each (default 60), FUZZ_JOBS at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz:
	@./scripts/deps.sh fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) JOBS=$(JOBS) ./scripts/fuzz.sh

format:
	@find console formats pdf appraisal batch printsetup smoketest dataentry tools tests bench fuzz \
	  -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(DISKETTE)
