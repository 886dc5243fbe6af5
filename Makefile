# The two entry points of the project: `make play` and `make test`.
PRESET ?= dev
JOBS ?= $(shell nproc)

.PHONY: setup configure build test play bench fuzz clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

play: build
	@scripts/play.sh

bench: setup
	@cmake --preset release >/dev/null && cmake --build --preset release -j $(JOBS) && build-release/bin/clinic-bench && scripts/bench.sh build-release

# The fuzz targets for longer (FUZZ_SECONDS a target, default 120), in build-fuzz.
fuzz: setup
	@scripts/fuzz.sh

clean:
	rm -rf build build-release
