# Thin wrapper over the CMake presets (debug, release, asan; binary dirs build/<preset>).
JOBS ?= $(shell nproc)
SRC_DIRS := $(wildcard engine app game tests bench)

.PHONY: all deps build run test asan bench format tidy clean
all: build

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j$(JOBS)

run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
		./build/release/siteworks; \
	else \
		echo "no display: running the headless demo"; \
		./build/release/siteworks --demo --headless; \
	fi

test: deps
	cmake --preset debug
	cmake --build --preset debug -j$(JOBS)
	ctest --preset debug -j$(JOBS) --no-tests=error

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS) --no-tests=error

bench: build
	@found=0; for b in build/release/bench/*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; found=1; \
		echo "== $$b"; "$$b" || exit 1; \
	done; [ $$found = 1 ] || echo "no benchmarks built in build/release/bench"

format:
	find $(SRC_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format -i

tidy: deps
	cmake --preset debug
	run-clang-tidy -quiet -p build/debug -j $(JOBS) '^$(CURDIR)/(engine|game|app)/'

clean:
	rm -rf build
