# make run   installs what is missing, builds and starts Solvane
# make test  installs what is missing, builds and runs every test
# make package  builds the Debian package
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench screenshot help-pictures package clean

all: build

setup:
	@bash scripts/setup-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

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

clean:
	rm -rf $(BUILD_DIR)
