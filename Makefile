# The two everyday commands: `make run` plays, `make test` tests. `make bench` runs the benchmarks.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ARGS ?=

.PHONY: all deps configure build run test bench screens content-qa package install asan clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDB_WERROR=ON $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/doodlebloom $(ARGS)

# A test that hangs (a window start once waited forever on the display server) fails after 10 minutes
# instead of holding the whole run.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600 -j $(JOBS)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

# The screenshot matrix: every stage at every screen shape, one contact sheet per shape in build/screens.
screens: build
	@scripts/screens $(BUILD_DIR) $(BUILD_DIR)/screens

# The .deb, into $(BUILD_DIR)/package (CPack; dependencies from the shared libraries).
package: build
	cmake --build $(BUILD_DIR) --target package

# Installs under PREFIX (default /usr/local), or into DESTDIR for packagers.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Content QA: every picture of content/ played to 100 % and to 0 %, contact sheets in build/content-qa.
content-qa: build
	@scripts/content-qa $(BUILD_DIR) content $(BUILD_DIR)/content-qa

# Address and undefined-behaviour sanitizers, in a build folder of their own (without the benchmarks,
# whose timings mean nothing there).
asan:
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp $(MAKE) test BUILD_DIR=build-asan BUILD_TYPE=Debug \
	  CMAKE_FLAGS="-DDB_SANITIZE=ON -DDB_BUILD_BENCH=OFF"

# Fuzz targets (fuzz/), built with clang's libFuzzer; each runs FUZZ_SECONDS (skipped without clang).
FUZZ_SECONDS ?= 600
fuzz: deps
	@scripts/run-fuzz $(FUZZ_SECONDS) build-fuzz $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz
