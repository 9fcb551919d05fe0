# ORU Writer: one entry point over CMake (native and WebAssembly builds) and npm (the page).
#   make        build everything into build/
#   make run    install what is missing, build, start the writer
#   make test   install what is missing, build, run every test
#   make bench  run every benchmark; ends with one `budget ...` line per budget
#   make fuzz   build the libFuzzer targets (clang-16, sanitizers) into build/fuzz
BUILD  ?= build
JOBS   ?= $(shell nproc)
export NODE_PATH := /usr/share/nodejs

.PHONY: all native wasm web host deps test-deps run test test-native test-web bench fuzz clean

all: native wasm web host

deps:
	@scripts/deps.sh build

test-deps:
	@scripts/deps.sh build test

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

native: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/wasm/build.ninja: CMakeLists.txt
	emcmake cmake -S . -B $(BUILD)/wasm -G Ninja -DORU_WASM=ON -DCMAKE_BUILD_TYPE=Release

wasm: $(BUILD)/wasm/build.ninja
	cmake --build $(BUILD)/wasm -j $(JOBS) --target oru-core

web: wasm
	node web/build.mjs --tests

# The desktop host embeds the built page, so it is built again once the page is there.
host: native web
	cmake --build $(BUILD) -j $(JOBS) --target oru-writer shell_gtk_tests

run: deps
	$(MAKE) all
	scripts/run.sh

test: test-deps
	$(MAKE) all
	$(MAKE) test-native test-web

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-web:
	cd web && npx tsc --noEmit -p .
	ORU_BUILD_DIR=$(abspath $(BUILD)) node --test --test-concurrency=1 $(BUILD)/web-test/

bench:
	@scripts/deps.sh build bench
	$(MAKE) native
	scripts/bench.sh $(BUILD)

fuzz:
	@scripts/deps.sh build fuzz
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(BUILD)/fuzz -G Ninja -DORU_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD)
