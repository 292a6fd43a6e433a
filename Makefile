# The two entry points: `make run` and `make test` (see README.md).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The jobs of one build; empty when the build shares the jobs of the make that runs it.
BUILD_JOBS ?= $(JOBS)
BUILD := build
ASAN_BUILD := build-asan
DISKETTE := diskette

.PHONY: run test deps build build-asan diskette package format format-check bench fuzz clean

deps:
	@./scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_RULE_MESSAGES=OFF >/dev/null
	+@./scripts/build.sh $(BUILD) $(BUILD_JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVIVORA_SANITIZE=ON \
	  -DCMAKE_RULE_MESSAGES=OFF >/dev/null
	+@./scripts/build.sh $(ASAN_BUILD) $(BUILD_JOBS)

diskette: build
	@./scripts/make-diskette.sh $(BUILD) $(DISKETTE)

# The run's screen log goes to $(DISKETTE)/VITA1.LOG; the summary and the files are shown.
run: build
	@./scripts/make-diskette.sh $(BUILD) $(DISKETTE) >/dev/null
	@./scripts/run-vita1.sh $(DISKETTE)

# The Debian package of what `cmake --install` installs, $(BUILD)/vivora_VERSION_ARCH.deb,
# checked by lintian when it is there.
package: build
	@./scripts/deps.sh package
	@rm -f $(BUILD)/vivora_*.deb
	@cd $(BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@echo "package: $$(ls $(BUILD)/vivora_*.deb)"
	@if command -v lintian >/dev/null; then \
	  lintian --fail-on error,warning $(BUILD)/vivora_*.deb && \
	  echo "lintian: no errors, no warnings"; \
	else echo "lintian is not installed: the package is not checked"; fi

# The layout of the sources is checked first: a file clang-format would change fails the test.
# The two builds are made side by side, sharing JOBS, and then tested side by side
# (scripts/test.sh: each with a temporary folder it must leave empty).
test: format-check
	+@$(MAKE) --no-print-directory -j$(JOBS) BUILD_JOBS= build build-asan
	@./scripts/test.sh $(JOBS) $(BUILD) $(ASAN_BUILD)

bench: build
	@./$(BUILD)/bench/vita1_throughput
	@./$(BUILD)/bench/appraise_throughput
	@./$(BUILD)/bench/appraise_throughput --discard
	@./$(BUILD)/bench/prn2pdf_throughput

# The parser harnesses under libFuzzer: FUZZ_SECONDS each (default 60), FUZZ_JOBS at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz:
	@./scripts/deps.sh fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) JOBS=$(JOBS) ./scripts/fuzz.sh

format: deps
	@JOBS=$(JOBS) ./scripts/format.sh

format-check: deps
	@JOBS=$(JOBS) ./scripts/format.sh --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(DISKETTE)
