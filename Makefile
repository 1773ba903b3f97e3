# Set-up and everyday commands; see README.md.
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

run: build
	@if [ -x build/bin/KRNMgr ]; then build/bin/KRNMgr; \
	else echo "KRNMgr is not built yet: the libraries and their tests are (make test)."; fi

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@for b in build-release/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-release
