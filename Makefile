# pcr1 — the two commands a newcomer needs are `make demo` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
DEMO_DIR ?= build/demo

.PHONY: all deps configure build test test-postgres test-asan demo bench format package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

# The whole suite on the embedded plant, then the server database's own tests on a private
# PostgreSQL server made for the run (scripts/with-private-postgres).
test: package
	@cd build && ctest --output-on-failure -j $(JOBS)
	@scripts/with-private-postgres ctest --test-dir build --output-on-failure -j $(JOBS) -R '^(PostgresBackend|PlantServer|ParametrosNomeados|EnderecoServidor|soak_postgres|demo_morning_postgres)'

# The suite with every test plant on a private PostgreSQL server instead of a plant folder.
test-postgres: package
	@scripts/with-private-postgres env PCR1_TEST_ENGINE=postgres ctest --test-dir build --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 scripts/with-private-postgres ctest --test-dir build-asan --output-on-failure -j $(JOBS) -R '^(PostgresBackend|PlantServer|ParametrosNomeados|EnderecoServidor)'

demo: build
	@rm -rf $(DEMO_DIR)
	@build/bin/pcr1-plantdb demo $(DEMO_DIR)
	@build/bin/pcr1-plantdb check $(DEMO_DIR)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  scripts/demo-window $(DEMO_DIR); \
	else \
	  echo "No display: a scripted morning runs on the headless station, its reader fed by the simulator."; \
	  scripts/demo-morning $(DEMO_DIR); \
	fi

# The Debian package (CPack), in build/.
package: build
	@cmake --build --preset default --target package

# Both engines: the embedded plant folders and, when a PostgreSQL server is installed, the bench's
# own server under build/bench-plants/ (PCR1_BENCH_ENGINES=embedded for the folders only).
bench: build
	@build/bin/pcr1_bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-clang build-fuzz

# The fuzzing campaign over every parser of outside input (clang and libFuzzer, in build-fuzz/):
# FUZZ_SECONDS per target (default 60), FUZZ_TARGETS for a subset; fails when a target crashed.
.PHONY: fuzz
fuzz: deps
	@scripts/fuzz

# The long run with faults: SOAK_STATIONS headless stations (default 2, at most 4) on one demo
# plant through SOAK_ANIMALS animals (default 2000), seeded by SOAK_SEED; fails when a promise
# of the registration broke. SOAK_ENGINE=postgres puts the plant on a private PostgreSQL server
# made for the run, which is restarted and ends stations' sessions along the way.
.PHONY: soak
SOAK_ANIMALS ?= 2000
SOAK_STATIONS ?= 2
SOAK_ENGINE ?= folder
# The plant folder on a tmpfs filled now and then (needs root; skipped with a word otherwise).
SOAK_FULL_DISK ?= 1
soak: build
ifeq ($(SOAK_ENGINE),postgres)
	@SOAK_ANIMALS=$(SOAK_ANIMALS) SOAK_STATIONS=$(SOAK_STATIONS) SOAK_ENGINE=postgres scripts/with-private-postgres build/bin/pcr1-soak
else
	@SOAK_ANIMALS=$(SOAK_ANIMALS) SOAK_STATIONS=$(SOAK_STATIONS) SOAK_ENGINE=$(SOAK_ENGINE) SOAK_FULL_DISK=$(SOAK_FULL_DISK) build/bin/pcr1-soak
endif

# The whole tree built with clang and -Werror (build-clang/), then clang-tidy with .clang-tidy
# over src/ and tools/; fails on any warning or finding. See scripts/static-checks.
.PHONY: check-static
check-static: deps
	@scripts/static-checks
