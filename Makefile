# Thin wrapper over CMake + Ninja.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The fuzzing build: clang, ASan + UBSan, only the fuzz targets and the
# libraries they need (fuzz/).
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DQUILLET_FUZZ=ON

# The sanitizer build: gcc, ASan + UBSan, the test suites and the programs
# they start (no benchmarks, no demos), run by `make test` after the others.
SANITIZE_DIR ?= build-asan
SANITIZE_JOBS ?= $(JOBS)
SANITIZE_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DQUILLET_SANITIZE=ON
# Allocation-exhaustion tests ask for more than there is and expect a null
# pointer back; leaks are not checked.
SANITIZE_ENV ?= ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all bootstrap configure build run test bench clean fuzz-build fuzz fuzz-smoke sanitize-build sanitize-test

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: bootstrap $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/quillet

test: build fuzz-build sanitize-build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitize-test
	@$(MAKE) --no-print-directory fuzz-smoke

$(SANITIZE_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(SANITIZE_DIR) $(SANITIZE_CMAKE_FLAGS)

sanitize-build: bootstrap $(SANITIZE_DIR)/build.ninja
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(SANITIZE_JOBS)

# The test suites of the sanitizer build.
sanitize-test: sanitize-build
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(FUZZ_DIR) $(FUZZ_CMAKE_FLAGS)

fuzz-build: bootstrap $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (FUZZ_JOBS at once, FUZZ_TARGETS a subset).
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz $(FUZZ_DIR)

# Each fuzz target a few seconds, after its seeds and kept crash inputs.
fuzz-smoke: fuzz-build
	scripts/run-fuzz --smoke $(FUZZ_DIR)

bench: build
	@found=0; for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] || continue; found=1; echo "== $$b"; $$b; done; \
	  [ $$found = 1 ] || echo "no benchmarks built"

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(SANITIZE_DIR)

# The installed program: `make install PREFIX=/opt/quillet` (DESTDIR for staging).
PREFIX ?= /usr/local
.PHONY: install
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
