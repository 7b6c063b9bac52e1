# Two commands for a newcomer: `make play` and `make test`. Both install the Debian packages
# that are missing, configure and build; see README.md.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The build runs make inside make; without this every sub-make announces its directory.
MAKEFLAGS += --no-print-directory

.PHONY: play test build deps configure asan fuzz fuzz-replay format clean

# Only the game and its data: the tests, tools and benchmarks are left to `make test`. The
# game opens a window, so it needs a display.
play: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target brisko content
	cd $(BUILD_DIR)/bin && ./brisko

# The whole suite: every test of the build, then the fuzz targets built with clang replaying
# their corpora, so that a break only clang sees or a sanitizer finding cannot pass.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) fuzz-replay

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
	    cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS); \
	fi

deps:
	@.ci/install-deps

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, tests included.
asan: deps
	cmake --preset asan && cmake --build --preset asan -j $(JOBS) && ctest --preset asan -j $(JOBS)

# libFuzzer targets (clang); run one with build-fuzz/bin/<target> fuzz/corpus/<target>.
fuzz: deps
	cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS)

# Every seed corpus once through its libFuzzer target, under the sanitizers.
fuzz-replay: fuzz
	ctest --preset fuzz -j $(JOBS) --timeout 600

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
