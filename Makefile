# Set-up and everyday commands; see README.md.
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench format clean fuzz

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
	@for b in build-release/bin/bench_*; do echo "== $$b"; $$b; done

# libFuzzer run of the XML reader (clang only; new inputs go to build-fuzz/corpus, seeds stay).
FUZZ_TIME ?= 60
fuzz:
	@bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCHRONOTALLY_FUZZ=ON -DCHRONOTALLY_TESTS=OFF -DCHRONOTALLY_BENCH=OFF
	cmake --build build-fuzz --target fuzz_xml_reader fuzz_xml_tree -j $(JOBS)
	mkdir -p build-fuzz/corpus/xml build-fuzz/corpus/xml-tree
	build-fuzz/bin/fuzz_xml_reader -max_total_time=$(FUZZ_TIME) -max_len=131072 \
		-print_final_stats=1 $(CURDIR)/build-fuzz/corpus/xml $(CURDIR)/fuzz/corpus/xml
	build-fuzz/bin/fuzz_xml_tree -max_total_time=$(FUZZ_TIME) -max_len=131072 \
		-print_final_stats=1 $(CURDIR)/build-fuzz/corpus/xml-tree $(CURDIR)/fuzz/corpus/xml

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-release build-fuzz
