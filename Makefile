# Front door: set-up, build, run and test. Everything else lives in CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all setup configure build run test screenshot install uninstall clean

all: build

setup:
	@scripts/setup.sh build test

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/zorvanka

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

screenshot: build
	/usr/bin/python3 -W ignore scripts/screenshot.py $(BUILD)/app/zorvanka

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	xargs rm -f < $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD)
