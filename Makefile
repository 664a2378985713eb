# The two commands a new user runs: `make play` and `make test`. Both install what is
# missing first and are safe to run again. Build trees stay inside the clone.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
SERVER     := $(BUILD)/server/brimble-server
DATA_DIR   ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/brimble
PORT       ?= 8080

.PHONY: all deps build play test bench asan-build format clean fuzz tracks paths screens

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

# Starts a local game server when one is built, and stops it when the game closes.
play: build
	@mkdir -p "$(DATA_DIR)"; \
	if [ -x "$(SERVER)" ]; then \
	  "$(SERVER)" --listen 127.0.0.1:$(PORT) --db "sqlite:$(DATA_DIR)/server.sqlite" & \
	  server=$$!; trap 'kill $$server 2>/dev/null' EXIT INT TERM; \
	  $(BUILD)/src/brimble --server http://127.0.0.1:$(PORT); \
	else \
	  $(BUILD)/src/brimble; \
	fi

$(ASAN_BUILD)/build.ninja: | deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBRIMBLE_SANITIZE=ON >/dev/null

asan-build: deps $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build asan-build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/brimble_bench

# Fuzzes the server's readers of untrusted text for FUZZ_SECONDS (default 60) with libFuzzer.
fuzz: deps
	@cmake -S server/fuzz -B build-fuzz $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus
	@build-fuzz/server_fuzz -max_total_time=$${FUZZ_SECONDS:-60} -print_final_stats=1 build-fuzz/corpus server/fuzz/seeds

# Regenerates the eight tracks' data and their review pictures from data/tracks/layouts.
tracks: build
	@$(BUILD)/tools/trackgen/trackgen --layouts data/tracks/layouts --out data/tracks --docs docs/tracks

# Records the computer karts' 192 drives into data/paths with the real race.
paths: build
	@$(BUILD)/tools/pathrec/pathrec

# Regenerates the pictures of every screen in docs/screens/ through headless scripts.
screens: build
	@bash scripts/screens --build $(BUILD)

format:
	@find src tests bench tools server -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD)
