# The two entry points of the project, `make play` and `make test`, and beside
# them build, bench, fuzz and clean. Variables (README.md lists them):
#   PRESET        the build (dev, tsan, fuzz, release; CMakePresets.json)
#   JOBS          compile jobs and tests at once (default: every core)
#   FUZZ_SECONDS  how long `make fuzz` runs each fuzz target
# Benchmarks time the optimised build unless a preset is named.
BENCH_PRESET := $(or $(PRESET),release)
PRESET ?= dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120

# The build tree of a preset, where CMakePresets.json puts it.
tree = $(if $(filter dev,$(1)),build,build-$(1))
BUILD := $(call tree,$(PRESET))
BENCH_BUILD := $(call tree,$(BENCH_PRESET))

# What play runs: the window program and the headless host it falls back to
# (both bring the generated assets with them).
PLAY_TARGETS := clinic-desktop clinic-headless

.PHONY: setup configure build test play bench fuzz clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

play: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target $(PLAY_TARGETS)
	@CLINIC_BIN_DIR=$(BUILD)/bin scripts/play.sh

bench: setup
	@cmake --preset $(BENCH_PRESET) >/dev/null
	@cmake --build --preset $(BENCH_PRESET) -j $(JOBS) --target clinic-bench clinic-headless
	@$(BENCH_BUILD)/bin/clinic-bench && scripts/bench.sh $(BENCH_BUILD)

# The fuzz targets for longer, in build-fuzz.
fuzz: setup
	@scripts/fuzz.sh --jobs $(JOBS) --seconds $(FUZZ_SECONDS)

clean:
	rm -rf build build-tsan build-fuzz build-release
