# Set-up and everyday commands; see README.md.
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench format clean fuzz reliability

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# KRNMgr opens the sample document of its home folder (build/bin) the first time, later the
# last document used. It needs a display.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: KRNMgr needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; \
		echo "Run it in a desktop session, or under a virtual display: xvfb-run -a build/bin/KRNMgr" >&2; \
		exit 1; \
	fi
	build/bin/KRNMgr

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@bash bench/run.sh build-release/bin

# libFuzzer runs of every fuzz target at once (clang only), FUZZ_TIME seconds each; seeds stay
# in fuzz/corpus, new inputs go to build-fuzz/corpus, findings and logs to build-fuzz/fuzz-logs.
# FUZZ_CPUS pins the runs (taskset list), e.g. FUZZ_CPUS=2-7 keeps two cores for builds.
FUZZ_TIME ?= 60
FUZZ_CPUS ?=
FUZZ_TARGETS = fuzz_xml_reader fuzz_xml_tree fuzz_datetime_text fuzz_settings fuzz_history \
	fuzz_page_file fuzz_report_template fuzz_sql_cond
fuzz:
	@bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCHRONOTALLY_FUZZ=ON -DCHRONOTALLY_TESTS=OFF -DCHRONOTALLY_BENCH=OFF
	cmake --build build-fuzz --target $(FUZZ_TARGETS) -j $(JOBS)
	bash fuzz/run-all.sh build-fuzz $(FUZZ_TIME) $(FUZZ_CPUS)

# Crash harness and fault injection with many more kills and saves than `make test` runs.
RELIABILITY_KILLS ?= 2000
reliability: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target Reliability_CrashHarnessTest Reliability_FaultInjectTest
	CHRONOTALLY_KILLS=$(RELIABILITY_KILLS) build-asan/bin/Reliability_CrashHarnessTest
	CHRONOTALLY_KILLS=$(RELIABILITY_KILLS) build-asan/bin/Reliability_FaultInjectTest

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-release build-fuzz
