# Two commands for a newcomer: `make play` and `make test`. Both install the Debian packages
# that are missing, configure and build; see README.md.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: play test build deps configure asan fuzz format clean

play: build
	cd $(BUILD_DIR)/bin && ./brisko

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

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

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
