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

# The tests of a build with a temporary folder of their own, which they must leave empty: what
# a test leaves behind (a crash included) is named and fails the run, and the folder is removed
# either way, so nothing piles up in /tmp. It is open to all as /tmp is, for the tests that
# write there as an ordinary user, and its name is short, for the tests that show their paths.
define ctest_in
	@tmp="$$(mktemp -d /tmp/vivora-tests.XXXXXX)" && chmod 1777 "$$tmp" && \
	  (cd $(1) && TMPDIR="$$tmp" $(2) ctest --output-on-failure -j $(JOBS)); status=$$?; \
	  left="$$(ls -A "$$tmp")"; rm -rf "$$tmp"; \
	  [ -z "$$left" ] || { echo "the tests of $(1) left behind:" $$left >&2; exit 1; }; \
	  exit $$status
endef

# The layout of the sources is checked first: a file clang-format would change fails the test.
# The two builds are made side by side, sharing JOBS.
test: format-check
	+@$(MAKE) --no-print-directory -j$(JOBS) BUILD_JOBS= build build-asan
	$(call ctest_in,$(BUILD),)
	$(call ctest_in,$(ASAN_BUILD),ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)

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

format: deps
	@JOBS=$(JOBS) ./scripts/format.sh

format-check: deps
	@JOBS=$(JOBS) ./scripts/format.sh --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(DISKETTE)
