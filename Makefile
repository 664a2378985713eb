# The two commands a new user runs: `make play` and `make test`. Both install what is
# missing first and are safe to run again. Build trees stay inside the clone.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# The project's own builds treat warnings as errors; a plain cmake build (a player's or a
# packager's) does not.
DEV_FLAGS  := -DBRIMBLE_WERROR=ON
SERVER     := $(BUILD)/server/brimble-server
DATA_DIR   ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/brimble
PORT       ?= 8080
PREFIX     ?= /usr/local
# play asks bash whether the port is taken.
SHELL      := bash

.PHONY: all deps deps-play build test-build play test bench asan-build install format clean \
        fuzz tracks paths screens

all: build

# What building and playing need, and everything (the tests, fuzzing, the benchmarks' tools).
deps-play:
	@bash scripts/install-deps play

deps:
	@bash scripts/install-deps test

# The build folders are configured every time (a fraction of a second when nothing changed), so
# a folder made by an older Makefile or by hand gets the options it needs. A player's first
# build leaves the tests out; once they are in, a later `make play` keeps them.
build: deps-play
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) \
	  $$([ -f $(BUILD)/CMakeCache.txt ] || echo -DBRIMBLE_TESTS=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test-build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) \
	  -DBRIMBLE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Starts a local game server when one is built, and stops it when the game closes. The server
# keeps its accounts in its own default file, so a server started by hand as the README shows
# sees the same players.
play: build
	@mkdir -p "$(DATA_DIR)"; \
	if [ ! -x "$(SERVER)" ]; then exec $(BUILD)/src/brimble; fi; \
	if (exec 3<>/dev/tcp/127.0.0.1/$(PORT)) 2>/dev/null; then \
	  echo "make play: port $(PORT) is taken by another program; stop it or choose another port," \
	       "e.g. make play PORT=8090" >&2; \
	  exit 1; \
	fi; \
	db="$(DATA_DIR)/brimble-server.sqlite"; old="$(DATA_DIR)/server.sqlite"; \
	if [ -f "$$old" ] && [ ! -e "$$db" ]; then \
	  for part in "" -wal -shm -journal; do \
	    if [ -e "$$old$$part" ]; then mv "$$old$$part" "$$db$$part"; fi; \
	  done; \
	  echo "make play: the game server's accounts and races moved from $$old to $$db"; \
	fi; \
	log=$$(mktemp); \
	"$(SERVER)" --listen 127.0.0.1:$(PORT) --db "sqlite:$$db" >"$$log" 2>&1 & \
	server=$$!; trap 'kill $$server 2>/dev/null; rm -f "$$log"' EXIT INT TERM; \
	tail -n +1 -s 0.2 -f --pid=$$server "$$log" & tailer=$$!; \
	for _ in $$(seq 100); do \
	  grep -q 'event=listening' "$$log" && break; \
	  kill -0 $$server 2>/dev/null || break; \
	  sleep 0.1; \
	done; \
	if ! grep -q 'event=listening' "$$log"; then \
	  kill $$server 2>/dev/null; wait $$tailer; \
	  echo "make play: the game server did not start (its reason is above)" >&2; \
	  exit 1; \
	fi; \
	$(BUILD)/src/brimble --server http://127.0.0.1:$(PORT)

asan-build: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBRIMBLE_SANITIZE=ON \
	  $(DEV_FLAGS) -DBRIMBLE_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test: test-build asan-build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: test-build
	@$(BUILD)/bench/brimble_bench

# Installs the game and the server under PREFIX (DESTDIR is honoured for staging a package).
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# Fuzzes the server's readers of untrusted text, then the game's readers of outside input
# (scripts/fuzz-game: profiles, race files, server replies, track data, scripts), for
# FUZZ_SECONDS each (default 60) with libFuzzer.
fuzz: deps
	@cmake -S server/fuzz -B build-fuzz $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus
	@build-fuzz/server_fuzz -max_total_time=$${FUZZ_SECONDS:-60} -print_final_stats=1 build-fuzz/corpus server/fuzz/seeds
	@bash scripts/fuzz-game

# Regenerates the eight tracks' data and their review pictures from data/tracks/layouts.
tracks: build
	@$(BUILD)/tools/trackgen/trackgen --layouts data/tracks/layouts --out data/tracks --docs docs/tracks

# Records the computer karts' 192 drives into data/paths with the real race.
paths: build
	@$(BUILD)/tools/pathrec/pathrec

# Regenerates the pictures of every screen in docs/screens/ through headless scripts.
screens: build
	@bash scripts/screens --build $(BUILD)

format: deps
	@find src tests bench tools server cmake -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD)
