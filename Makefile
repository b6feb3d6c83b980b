# A thin layer over CMake: `make` builds, `make test` runs every test in a
# normal and a sanitizer build, `make demo` runs the demo end to end,
# `make compare` times the whole job against the reference caller.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build asan deps test demo compare clean

all: build

deps:
	@tools/install-deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRENVIK_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: deps build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

demo: deps build
	Rscript --vanilla tools/smoke.R $(BUILD)

# Needs the Debian packages macs, time and linux-perf; not part of `make test`.
compare: build
	bench/compare $(COMPARE_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
