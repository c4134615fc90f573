# Front door: set-up, build, run and test. Everything else lives in CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Debian's Python, the one CMake finds too (not a pyenv or virtual environment first on PATH).
PYTHON ?= /usr/bin/python3

.PHONY: all setup setup-test configure build run test sanitize tsan fuzz bench screenshot install test-headless uninstall deb autopkgtest bare-debian windows test-windows windows-dist screenshot-windows web test-web screenshot-web release reproducible unsetup clean

all: build

# The packages to build and run; the tests need more (setup-test).
setup:
	@scripts/setup.sh build

setup-test:
	@scripts/setup.sh build test deb

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/zorvanka

test: setup-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The program built on the headless back end alone (no Qt): its own tests (tests/headless).
HEADLESS_BUILD ?= build-headless
test-headless: setup-test
	@cmake -S . -B $(HEADLESS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANKA_BACKEND=headless >/dev/null
	@cmake --build $(HEADLESS_BUILD) -j $(JOBS)
	cd $(HEADLESS_BUILD) && ctest --output-on-failure -j $(JOBS)

# $(call instrumented,FOLDER,OPTION,RUN): the suite configured in FOLDER with the CMake option
# OPTION on, built, and its tests run there by RUN (ctest with the instrument's settings).
define instrumented
	@cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo -D$(2)=ON >/dev/null
	@cmake --build $(1) -j $(JOBS)
	cd $(1) && $(3)
endef

# The suite again, built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer,
# stopping at the first error. (libfaketime is preloaded by the X11 tests, hence verify_asan_link_order=0.)
# Left out, as tests of the shipped program, which a sanitized build is not (tests/CMakeLists.txt):
# valgrind (memcheck and the sanitizers do not run together), package and hardening.
SAN_BUILD ?= build-sanitize
sanitize: setup-test
	@echo "sanitize: the suite but valgrind, package and hardening, tests of the shipped program (make test runs them)"
	$(call instrumented,$(SAN_BUILD),ZORVANKA_SANITIZE,\
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:verify_asan_link_order=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS))

# The tests that start the Qt back end's threads (the font threads beside the window's start),
# built with ThreadSanitizer, stopping at the first report. Qt is not built with it: its locks and
# semaphores are futexes the sanitizer cannot see, so what Qt's libraries call (its painting threads
# hand memory over that way) is left out, library by library (tests/tsan.supp); the program's own
# code and the C++ library's threads that run it are checked (ignoring every uninstrumented library
# would also hide a race between a std::async thread and the main thread).
TSAN_BUILD ?= build-tsan
tsan: setup-test
	$(call instrumented,$(TSAN_BUILD),ZORVANKA_TSAN,\
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) -L threads)

fuzz:
	@scripts/setup.sh build fuzz
	fuzz/run.sh

# Start-up, memory, response and decoding against sgt-fifteen, gnome-taquin and a bare Qt window;
# the web site and page against the peer's web build (bench/peer-web.sh) and a plain page. Every
# run is held against the last release's program (1.0.0.1, built from its commit); BENCH_COMPARE
# may name another commit, a build folder or a binary.
BENCH_COMPARE ?= c46fd8653daf85dde5f56b887d249fb3e425112e
bench:
	@scripts/setup.sh build bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZORVANKA_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/setup.sh web
	@scripts/setup-npm.sh
	scripts/build-web.sh $(CURDIR)/$(WEB_BUILD) >/dev/null
	bench/peer-web.sh $(CURDIR)/build-bench >/dev/null
	bench/floor-web.sh $(CURDIR)/build-bench >/dev/null
	JOBS=$(JOBS) bench/compared.sh '$(BENCH_COMPARE)' >build-bench/compared
	BENCH_COMPARE="$$(cat build-bench/compared)" BENCH_COMPARE_REF='$(BENCH_COMPARE)' \
	  timeout 1500 $(PYTHON) -W ignore bench/run.py build-bench

screenshot: build
	$(PYTHON) -W ignore scripts/screenshot.py $(BUILD)/app/zorvanka

# zorvanka_VERSION_ARCH.deb in build-deb/, built from a clean copy of the tree, checked by lintian.
deb:
	@scripts/setup.sh build deb
	scripts/build-deb.sh $(CURDIR)/build-deb

# The package's own tests (debian/tests) run by autopkgtest against the package installed in a
# fresh Debian 12 root that mmdebstrap makes from the machine's apt sources (as root: through sudo
# otherwise); nothing is installed into the machine. Results in build-autopkgtest/.
autopkgtest:
	@scripts/setup.sh build deb autopkgtest
	scripts/autopkgtest.sh $(CURDIR)/build-autopkgtest

# The README's first steps as written there (the line that brings make and git, then make run) in a
# fresh, bare Debian 12 root (mmdebstrap's minbase, from the machine's apt sources; as root: through
# sudo otherwise); with no display there, the start must end with the no-display message.
bare-debian:
	@scripts/setup.sh autopkgtest
	scripts/bare-debian.sh $(CURDIR)/build-bare-debian

# The 32-bit Windows program, cross-built with mingw-w64 (libjpeg-turbo from Debian's source
# package): build-windows/app/zorvanka.exe. Its tests run under Wine in Xvfb with openbox.
WIN_BUILD ?= build-windows
windows:
	@scripts/setup.sh windows
	scripts/build-windows.sh $(CURDIR)/$(WIN_BUILD)

test-windows: windows-dist
	cd $(WIN_BUILD) && ctest --output-on-failure

screenshot-windows: windows
	$(PYTHON) -W ignore scripts/screenshot-windows.py $(CURDIR)/$(WIN_BUILD)

# What a Windows user downloads: $(WIN_BUILD)/zorvanka-VERSION-win32.zip, the installer
# zorvanka-VERSION-setup.exe (NSIS) and SHA256SUMS, the same bytes from every build of a commit.
windows-dist: windows
	scripts/windows-dist.sh $(CURDIR)/$(WIN_BUILD)

# Two builds of this commit from two clean clones, with build path, clock, time zone, locale, umask,
# jobs and home all different: each artefact's SHA-256, and diffoscope's report where they differ.
reproducible:
	@scripts/setup.sh reproducible
	scripts/reproducible.sh

# The web page, built with Debian's emscripten (libjpeg-turbo from Debian's source package):
# build-web/zorvanka.html, one page that plays offline, and build-web/site/, the same game as files
# for a web server, installable (its archive build-web/zorvanka-VERSION-site.tar.xz). Their tests
# drive them in Chromium, Firefox ESR and WebKitGTK, side by side.
WEB_BUILD ?= build-web
web:
	@scripts/setup.sh web
	scripts/build-web.sh $(CURDIR)/$(WEB_BUILD)

test-web: web
	@scripts/setup-npm.sh
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)

# docs/web-chromium.png and docs/web-phone.png from the page in headless Chromium.
screenshot-web: web
	$(PYTHON) -W ignore tests/web/screenshot.py $(WEB_BUILD)/zorvanka.html docs/web-chromium.png
	$(PYTHON) -W ignore tests/web/screenshot.py --phone $(WEB_BUILD)/zorvanka.html docs/web-phone.png

# One release of this commit in $(DIST)/zorvanka-VERSION/: the source archive (which must build and
# pass its tests that need no display on its own), the Debian source and binary packages, the
# Windows zip and installer, the web page, libjpeg-turbo's Debian source, the SBOM, the release
# manifest (which names the commit) and one SHA256SUMS; GPG_KEY=<key id> signs them.
DIST ?= build-release
release: deb windows-dist web
	@scripts/setup.sh build test deb
	GPG_KEY="$(GPG_KEY)" scripts/release.sh $(CURDIR)/$(DIST) $(CURDIR)/build-deb $(CURDIR)/$(WIN_BUILD) $(CURDIR)/$(WEB_BUILD)

# make uninstall removes the files the last make install wrote, and the folders it made, once empty.
PREFIX ?= /usr/local
install: build
	scripts/install.sh install $(BUILD) $(PREFIX)

uninstall:
	scripts/install.sh uninstall $(BUILD)

# What the set-up added to apt's configuration (the i386 architecture, with every i386 package,
# and the source entries), taken away; the packages it installed stay.
unsetup:
	@scripts/setup.sh --undo

# Every build folder this Makefile makes.
clean:
	rm -rf $(BUILD) $(HEADLESS_BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(WEB_BUILD) build-bench build-bench-compare build-fuzz build-deb build-autopkgtest build-bare-debian $(DIST)
