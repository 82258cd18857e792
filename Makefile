# The two commands a fresh machine needs: `make run` and `make test`.
.PHONY: deps run test seeds bench fuzz soak build-dev build-asan build-tsan clean

JOBS ?= $(shell nproc)

deps:
	@scripts/install-deps

build/%/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset $* >/dev/null

build-dev: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

build-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)

build-tsan: deps build/tsan/build.ninja
	cmake --build --preset tsan -j $(JOBS)

# The title in a window, on the generated sample media.
run: build-dev
	@if [ -x build/dev/tools/samplemedia/samplemedia ]; then build/dev/tools/samplemedia/samplemedia build/dev/program; fi
	build/dev/program/corvella

# Every test, on the dev and the sanitizer builds; fuzz corpora replay as tests in both. The thread
# tests (*_thread_test.cpp) run once more under ThreadSanitizer.
test: build-dev build-asan build-tsan
	ctest --preset dev
	ctest --preset asan
	ctest --preset tsan

# Rewrites the fuzz seeds in fuzz/corpus/ from the tests' own fixtures (the WriteFuzzSeeds tests).
seeds: build-dev
	@for t in $$(find build/dev -name '*_tests' -type f -perm -u+x); do \
	  CORVELLA_SOURCE_DIR=$(CURDIR) $$t --gtest_filter='*.WriteFuzzSeeds' --gtest_brief=1 || exit 1; done

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.1 || exit 1; done
	@if [ -x build/bench/program/corvella ]; then echo "== idle CPU"; sh bench/idle_cpu.sh build/bench/program/corvella; fi
	@echo "== interrupted saves"; sh tests/e2e/save_trials.sh build/bench/tests/e2e/e2e_save_trial

# Seeded random input over every scene, headless, sanitizer build (SOAK_SECONDS, default an hour;
# SOAK_SEED to replay a run), then the interrupted-save trials.
soak: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS) --target e2e_soak e2e_save_trial
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build/asan/tests/e2e/e2e_soak $${SOAK_SECONDS:-3600} $(SOAK_SEED)
	sh tests/e2e/save_trials.sh build/asan/tests/e2e/e2e_save_trial

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@for f in build/fuzz/fuzz/*_fuzzer; do n=$$(basename $$f _fuzzer); mkdir -p build/fuzz/corpus/$$n; \
	  echo "== $$n"; $$f -max_total_time=$${FUZZ_SECONDS:-60} build/fuzz/corpus/$$n fuzz/corpus/$$n || exit 1; done

clean:
	rm -rf build
