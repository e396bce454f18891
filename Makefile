# Thin wrapper over the CMake presets (debug, release, asan, fuzz; binary dirs build/<preset>).
JOBS ?= $(shell nproc)
SRC_DIRS := $(wildcard engine app game tests bench fuzz)

.PHONY: all deps build run test asan fuzz fuzz-all soak bench format tidy clean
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

# Fuzzes one target for FUZZ_SECONDS: FUZZ_TARGET=loader (the scene loader, default),
# loader_templates (a scene and the template file it places from), script (the scenario
# script parser) or level_frames (a level with the game's components played for 120 frames;
# the shipped levels are its seeds). New corpus inputs and crash, leak or timeout inputs go
# to out/fuzz/. `make fuzz-all` runs every target in turn (CI: a short FUZZ_SECONDS).
FUZZ_SECONDS ?= 60
FUZZ_TARGET ?= loader
fuzz_args_loader := -max_len=16384 -dict=fuzz/scene.dict
fuzz_args_loader_templates := -max_len=16384 -dict=fuzz/scene.dict
fuzz_args_script := -max_len=65536
fuzz_args_level_frames := -max_len=262144 -dict=fuzz/scene.dict
fuzz_timeout_level_frames := 20
fuzz_seeds_script := tests/scenarios levels
fuzz_seeds_level_frames := levels levels/machines levels/test tests/scenarios
define run_fuzzer
	mkdir -p out/fuzz/corpus/$(1)
	./build/fuzz/fuzz/fuzz_$(1) -max_total_time=$(FUZZ_SECONDS) -timeout=$(or $(fuzz_timeout_$(1)),5) -rss_limit_mb=2048 \
		$(fuzz_args_$(1)) -artifact_prefix=out/fuzz/$(1)- -print_final_stats=1 \
		out/fuzz/corpus/$(1) fuzz/corpus/$(1) $(fuzz_seeds_$(1))
endef
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	$(call run_fuzzer,$(FUZZ_TARGET))

fuzz-all: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	$(call run_fuzzer,loader)
	$(call run_fuzzer,loader_templates)
	$(call run_fuzzer,script)
	$(call run_fuzzer,level_frames)

# The long random-input soak: SOAK_MINUTES simulated minutes of every shipped level, and five
# minutes of random driving at 30, 60 and 144 frames a second (release build).
SOAK_MINUTES ?= 30
soak: deps
	cmake --preset release
	cmake --build --preset release -j$(JOBS) --target sw_tests
	SW_SOAK_MINUTES=$(SOAK_MINUTES) ./build/release/tests/sw_tests --gtest_filter='*Soak*:FrameRate.*'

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
