# A thin layer over CMake: `make` builds, `make test` runs every test in a
# normal and a sanitizer build and fuzzes the input readers, `make demo` runs
# the demo end to end, `make realdata` calls peaks on real CTCF reads,
# `make compare` times `brenvik call` against the reference caller, `make
# accuracy` scores both callers on simulated reads with planted truth,
# `make rpkg-tarball` makes the R package's self-contained source tarball,
# `make install` puts `brenvik` on the PATH, `make deb` makes a Debian package.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build asan fuzz deps test rpkg rpkg-tarball rpkg-check demo realdata realdata-call compare accuracy assemblies clean \
        install-build install uninstall deb

all: build

deps:
	@tools/install-deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRENVIK_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The readers under libFuzzer with clang, FUZZ_SECONDS per target, all at once.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DBRENVIK_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

test: deps build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

# The R package, installed into the build with this build's engine copied in
# and its vignette built.
rpkg: build
	tools/rpkg-install.sh $(BUILD)

# The package's source tarball, which compiles its own engine when installed
# (`R CMD INSTALL $(BUILD)/brenvik_*.tar.gz`); `make test` checks it.
rpkg-tarball: deps
	tools/rpkg-tarball.sh $(BUILD)

rpkg-check: deps build
	tests/rpkg/check.sh $(BUILD)/tests/rpkg-check $(abspath $(BUILD))

demo: deps build rpkg
	Rscript --vanilla tools/demo.R $(BUILD)

# Real CTCF reads (never copied into the project); the comparison needs the
# Debian package macs and is skipped without it.
REALDATA ?= ../shared/data
realdata: deps build rpkg
	@if [ -x /usr/bin/time ]; then \
	  /usr/bin/time -f "whole job: %e s, peak memory %M kB (largest process)" \
	    Rscript --vanilla tools/realdata.R call $(BUILD) $(REALDATA); \
	else Rscript --vanilla tools/realdata.R call $(BUILD) $(REALDATA); fi
	Rscript --vanilla tools/realdata.R compare $(BUILD) $(REALDATA)

# The same reads through `brenvik call`: calls at the default FDR, both
# callers' top 1,000 in the other's peaks, ChIP against itself, wall times.
realdata-call: build
	tools/realdata_call.sh $(BUILD) $(REALDATA)

# Needs the Debian packages macs and time; not part of `make test`.
compare: build
	@tools/install-deps.sh bench
	bench/compare $(COMPARE_ARGS)

# Simulated reads with planted regions and artefacts, our caller and the
# reference side by side, three layouts (cached in $(BUILD)/accuracy; see
# bench/accuracy -h).
ACCURACY_ARGS ?= --seeds 1,2,3
accuracy: build
	BRENVIK=$(abspath $(BUILD))/brenvik BENCHSIM=$(abspath $(BUILD))/brenvik-benchsim \
	  bench/accuracy --work $(BUILD)/accuracy $(ACCURACY_ARGS)

# The same on other assemblies, 3,000 scaffolds and paired-end reads.
assemblies: build
	BRENVIK=$(abspath $(BUILD))/brenvik BENCHSIM=$(abspath $(BUILD))/brenvik-benchsim \
	  bench/accuracy --assemblies --work $(BUILD)/accuracy $(ACCURACY_ARGS)

# The installed command and its parts, built on their own (no tests, so only
# what they need is installed first) and put under PREFIX (DESTDIR honoured);
# `make uninstall` removes what the install's manifest lists.
PREFIX        ?= /usr/local
INSTALL_BUILD ?= build-install
install-build:
	@tools/install-deps.sh install
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_DELIVERABLES_ONLY=ON $(CMAKE_FLAGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)

install: install-build
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DPREFIX="$(PREFIX)" -P cmake/install/uninstall.cmake

# brenvik_VERSION_ARCH.deb in DEB_DIR, for `apt-get install ./brenvik_*.deb`.
DEB_DIR ?= .
deb: install-build
	tools/deb/build-deb.sh $(INSTALL_BUILD) $(DEB_DIR)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD)
