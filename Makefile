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

# Runs the program on the bundled installation (headless when there is no display), logged on as ADMIN
# with the password the installation build wrote to ADMIN-PASSWORD.txt (an owner-only file). It builds only
# the program and the installation; the test programs are built by `make test`.
run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvane installation
	KV_PASSWORD="$$(cat $(BUILD)/install/ADMIN-PASSWORD.txt 2>/dev/null)" \
	  $(BUILD)/bin/kelvane --home $(BUILD)/install --user ADMIN REQUEST

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# bench_sql's DuckDB anchor is a node package installed into the build folder here, never used by the
# program or the tests; without npm or the registry the benchmark runs without it.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@mkdir -p $(BUILD)/duckdb && cp bench/duckdb/package.json bench/duckdb/anchor.mjs $(BUILD)/duckdb/
	@cd $(BUILD)/duckdb && { npm install --no-audit --no-fund --silent || echo "npm: the DuckDB anchor is not installed"; }
	@set -e; for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
