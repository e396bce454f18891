# Thin wrapper over the CMake presets (debug, release, asan, fuzz; binary dirs build/<preset>).
JOBS ?= $(shell nproc)
SRC_DIRS := $(wildcard engine app game tests bench fuzz)

.PHONY: all deps build run test asan fuzz bench format tidy clean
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

# Fuzzes the scene loader for FUZZ_SECONDS (FUZZ_TARGET=loader_templates: a scene and the
# template file it places from). New corpus inputs and crash, leak or timeout inputs go to out/fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_TARGET ?= loader
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	mkdir -p out/fuzz/corpus/$(FUZZ_TARGET)
	./build/fuzz/fuzz/fuzz_$(FUZZ_TARGET) -max_total_time=$(FUZZ_SECONDS) -timeout=2 -max_len=16384 \
		-dict=fuzz/scene.dict -artifact_prefix=out/fuzz/ -print_final_stats=1 \
		out/fuzz/corpus/$(FUZZ_TARGET) fuzz/corpus/$(FUZZ_TARGET)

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
