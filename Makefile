# pcr1 — the two commands a newcomer needs are `make demo` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
DEMO_DIR ?= build/demo

.PHONY: all deps configure build test test-asan demo bench format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

demo: build
	@rm -rf $(DEMO_DIR)
	@build/bin/pcr1-plantdb demo $(DEMO_DIR)
	@build/bin/pcr1-plantdb check $(DEMO_DIR)
	@build/bin/ecotrace-standin --record $(DEMO_DIR)/ecotrace-requests.jsonl >$(DEMO_DIR)/ecotrace-standin.log 2>&1 & \
	  standin=$$!; trap 'kill $$standin 2>/dev/null' EXIT; \
	  echo "The traceability stand-in listens on 127.0.0.1:8089 (requests in $(DEMO_DIR)/ecotrace-requests.jsonl)."; \
	  if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    PCR1_CONFIG=$(DEMO_DIR)/pcr1.conf build/bin/pcr1-host $(DEMO_DIR)/demo.conn; \
	  else \
	    echo "No display: the station runs headless on $(DEMO_DIR); each line is its state after an event."; \
	    scripts/demo-station $(DEMO_DIR); \
	  fi

bench: build
	@build/bin/pcr1_bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan
