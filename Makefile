# The two entry points of the project: `make play` and `make test`.
PRESET ?= dev
JOBS ?= $(shell nproc)

.PHONY: setup configure build test play bench clean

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
	@cmake --preset release >/dev/null && cmake --build --preset release -j $(JOBS) && build-release/bin/clinic-bench

clean:
	rm -rf build build-release
