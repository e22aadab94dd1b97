# make run   installs what is missing, builds and starts Solvane
# make test  installs what is missing, builds and runs every test
# make package  builds the Debian package
# make sanitize  the whole test suite built with AddressSanitizer and UBSan (build-sanitize/)
# make fuzz      builds the libFuzzer targets (build-fuzz/) and runs each for FUZZ_SECONDS
# make bench-startup  start-up to the first window against a bare Qt window (Xvfb)
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# ccache, where the machine has it, shares compiled objects between build folders and clones.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)

.PHONY: all setup configure build run test bench bench-startup screenshot help-pictures package clean sanitize fuzz fuzz-setup

all: build

setup:
	@bash scripts/setup-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER)

configure: setup $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session or use 'make screenshot'." >&2; \
	  exit 1; \
	fi
	$(BUILD_DIR)/bin/solvane

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A picture of the main window under a virtual display, for the README.
screenshot: build
	bash scripts/screenshot.sh docs/screenshot.png

# The pictures of the user's guide (docs/help/images/), under a virtual display.
help-pictures: build
	bash scripts/help-pictures.sh

# The Debian package (build/package/solvane_VERSION_ARCH.deb).
package: build
	cmake --build $(BUILD_DIR) --target package

bench: build
	$(BUILD_DIR)/bin/solvane-bench

# Start-up to the first window against a bare Qt window of the same frame, under Xvfb; and
# solvane-size's whole run against a minimal SQLite reader.
bench-startup: build
	bash scripts/bench-startup.sh $(BUILD_DIR)
	bash scripts/bench-size.sh $(BUILD_DIR)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, windows included (the Qt
# tests run offscreen as always). Its own folder, so the ordinary build stays as it is.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 $(LAUNCHER) \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:fast_unwind_on_malloc=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# libFuzzer targets of the parts that read outside input; no Qt. Each runs FUZZ_SECONDS in turn.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz-setup:
	@bash scripts/setup-deps.sh --fuzz

fuzz: fuzz-setup
	cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_FLAGS="$(FUZZ_FLAGS)" bash fuzz/run-all.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
