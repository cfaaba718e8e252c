# The everyday commands. `make run` and `make test` install what is missing first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: all deps configure build run test bench clean

all: build

deps:
	scripts/install-deps

configure:
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Runs the program on the bundled installation (headless when there is no display).
run: deps build
	$(BUILD)/bin/kelvane --home $(BUILD)/install REQUEST

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@set -e; for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
