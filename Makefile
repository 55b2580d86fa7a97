# make run   builds the interpreter, after the layers' check programs, and starts it
# make test  builds every configuration and runs every test, the fuzz
#            targets for FUZZ_TEST_SECONDS each from the corpus in fuzz/
# make soak, make diff BASE=rev  the property suite on fresh seeds, and the
#            generated programs against another revision (see below)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps deps-run bench fuzz soak diff clean

# The interpreter alone needs no GoogleTest.
run: deps-run
	cmake -S . -B build $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS) --target tavrin
	./build/tavrin

TEST_FLAGS = -DTAVRIN_REQUIRE_GTEST=ON $(CMAKE_FLAGS)

build: deps
	cmake -S . -B build $(TEST_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)

# The property suite's counts of cases, from the log of the last run.
COUNTS = grep -h -E '^P[1-5] .*: [0-9]+ cases' Testing/Temporary/LastTest.log || true

FUZZ_TEST_SECONDS ?= 30

test: build fuzz-targets
	cd build && { ctest --output-on-failure -j$(JOBS); s=$$?; $(COUNTS); exit $$s; }
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release $(TEST_FLAGS) >/dev/null
	cmake --build build-release -j$(JOBS)
	cd build-release && { ctest --output-on-failure -j$(JOBS); s=$$?; $(COUNTS); exit $$s; }
	cmake -S . -B build-asan -DSANITIZE=address $(TEST_FLAGS) >/dev/null
	cmake --build build-asan -j$(JOBS)
	cd build-asan && { ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j$(JOBS); s=$$?; $(COUNTS); exit $$s; }
	cmake -S . -B build-tsan -DSANITIZE=thread $(TEST_FLAGS) >/dev/null
	cmake --build build-tsan -j$(JOBS) --target tavrin unit_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j$(JOBS) -L parallel
	FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) fuzz/run.sh build-fuzz test

bench: deps
	cmake -S . -B build-bench -DTAVRIN_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j$(JOBS) --target tavrin bench_add
	bench/run.sh build-bench

# make fuzz  builds the libFuzzer targets with clang and runs each for
#            FUZZ_SECONDS (default 60), keeping what it finds in
#            build-fuzz/fuzz-findings
fuzz: fuzz-targets
	fuzz/run.sh build-fuzz

.PHONY: fuzz-targets
fuzz-targets: deps
	CXX=clang++ cmake -S . -B build-fuzz -DTAVRIN_FUZZ=ON -DSANITIZE=fuzzer $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target fuzz_sentences fuzz_precise

# make soak  runs the property suite on fresh seeds for SECONDS (600 by
#            default), the first of them SEED (by default the time)
SECONDS ?= 600
SEED ?= $(shell date +%s)
PROPERTIES = ./build/tests/property/property_tests --tavrin build/tavrin
soak: build
	$(PROPERTIES) --seconds $(SECONDS) --seed $(SEED)

# make diff BASE=rev  builds rev under build-diff/ and runs PROGRAMS (2000)
#            generated programs on it and on the work tree, printing how
#            they differ
BASE ?= HEAD
PROGRAMS ?= 2000
diff: build
	$(PROPERTIES) --programs $(PROGRAMS) --base $$(./scripts/diffbase.sh $(BASE) $(JOBS))

deps:
	@./scripts/deps.sh test

deps-run:
	@./scripts/deps.sh

clean:
	rm -rf build build-asan build-tsan build-release build-bench build-fuzz build-diff
