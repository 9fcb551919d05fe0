# ORU Writer: one entry point over CMake (native and WebAssembly builds) and npm (the page).
#   make        build everything into build/
#   make run    install what is missing, build, start the writer
#   make test   install what is missing, build, run every test
#   make bench  run every benchmark; ends with one `budget ...` line per budget
#   make fuzz   build the libFuzzer targets (clang-16, sanitizers) into build/fuzz
#   make install / make uninstall   the built writer as a desktop program (PREFIX=~/.local, DESTDIR)
BUILD  ?= build
JOBS   ?= $(shell nproc)
export NODE_PATH := /usr/share/nodejs

.PHONY: all native wasm web web-only host host-only deps test-deps run test test-native test-web bench fuzz clean install uninstall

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

web: wasm web-only

web-only:
	node web/build.mjs --tests

# The desktop host embeds the built page, so it is built (once) after the page; the default native
# build leaves it out.
host: native web host-only

host-only:
	cmake --build $(BUILD) -j $(JOBS) --target oru-writer shell_gtk_tests shell_host_e2e_tests oru_security_headers

run: deps
	$(MAKE) all
	scripts/run.sh

# Every phase is timed; the table ends the output (scripts/phase.sh).
PHASES := $(BUILD)/phase-times.tsv
test:
	@rm -f $(PHASES)
	@scripts/phase.sh $(PHASES) dependencies $(MAKE) test-deps
	@scripts/phase.sh $(PHASES) "native build" $(MAKE) native
	@scripts/phase.sh $(PHASES) "WebAssembly build" $(MAKE) wasm
	@scripts/phase.sh $(PHASES) "page build" $(MAKE) web-only
	@scripts/phase.sh $(PHASES) "host build" $(MAKE) host-only
	@scripts/phase.sh $(PHASES) "native tests" $(MAKE) test-native
	@scripts/phase.sh $(PHASES) "page tests" $(MAKE) test-web
	@scripts/phase.sh $(PHASES) --report

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-web:
	cd web && npx tsc --noEmit -p .
	ORU_BUILD_DIR=$(abspath $(BUILD)) node --test --test-concurrency=2 $(BUILD)/web-test/

# The peers are installed after the first configure may have cached them as missing: configure
# afresh (objects whose commands did not change are not rebuilt).
bench:
	@scripts/deps.sh build bench office
	cmake --fresh -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(MAKE) native
	scripts/bench.sh $(BUILD)

fuzz:
	@scripts/deps.sh build fuzz
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(BUILD)/fuzz -G Ninja -DORU_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Installs what `make` built; scripts/install.sh keeps a manifest so that uninstall removes exactly that.
PREFIX ?= $(HOME)/.local
install:
	BUILD="$(BUILD)" PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" scripts/install.sh install

uninstall:
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" scripts/install.sh uninstall
