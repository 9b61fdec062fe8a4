# Quick start: `make run` starts the program, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/bootstrap).
JOBS ?= $(shell nproc)
# The directory the program works in (its DOS current directory): the pictures live there.
DIR ?= $(CURDIR)
# Extra settings for every configure step, such as CMAKE_ARGS=-DTG_WERROR=ON (what CI uses).
CMAKE_ARGS ?=

.PHONY: all bootstrap build build-asan build-fuzz test fuzz-smoke run install uninstall format clean \
        web web-build serve web-packages test-web npm test-npm

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS)

build-asan: bootstrap
	cmake --preset asan $(CMAKE_ARGS) >/dev/null
	cmake --build --preset asan -j $(JOBS)

# The libFuzzer harnesses (clang, a build folder of their own: fuzz/README.md); the target
# fuzzers is every harness fuzz/CMakeLists.txt names.
build-fuzz: bootstrap
	cmake --preset fuzz $(CMAKE_ARGS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers

# A short run of each harness from its corpus: a few seconds each.
fuzz-smoke: build-fuzz
	ctest --preset fuzz -j $(JOBS)

# The web page (hosts/web) with Debian's emscripten: the font data comes from the native
# build's font tool, the C libraries from Debian's source packages (scripts/web_libraries);
# the colour table is made at the first picture, which keeps 500 KB out of the download.
# Emscripten's cache is the package's own, complete and read-only: EM_CACHE must not move it.
WEB_ENV = env -u EM_CACHE NODE_PATH=/usr/share/nodejs
# Where `make serve` listens (on 127.0.0.1 only).
PORT ?= 8022

# The configure steps say only what is wrong (the test pictures' warning is the tests' business).
web-build: bootstrap
	cmake --preset release --log-level=ERROR $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target tg_ground
	JOBS=$(JOBS) scripts/web_libraries build/web/libraries
	$(WEB_ENV) cmake --preset web --log-level=ERROR $(CMAKE_ARGS) >/dev/null
	$(WEB_ENV) cmake --build --preset web -j $(JOBS)

web: web-build
	@echo
	@echo "The page is build/web/page/index.html: 'make serve' serves it at http://127.0.0.1:$(PORT)/."
	@echo "build/web/page/tesseragrapher.html is the same page in one file, which opens from anywhere."

# The npm package (hosts/npm): build/tesseragrapher-VERSION.tgz, built with the page.
npm: web-build
	$(WEB_ENV) cmake --build --preset web -j $(JOBS) --target npm-tarball
	@echo "The npm package is $$(ls -t build/tesseragrapher-*.tgz | head -1)."

serve: web
	node tests/web/serve.mjs build/web/page $(PORT)

web-packages: bootstrap
	scripts/web_packages

# The page in Debian's chromium against the native build (tests/web).
test-web: build web web-packages
	node --test tests/web/

# The npm package installed from its tarball into an empty project, against the native build.
test-npm: build npm
	tests/npm/run build

test: build build-asan fuzz-smoke test-web test-npm
	ctest --preset release -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Only the program and what it starts (the decoder, the window module), not the tests.
run: bootstrap
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target tesseragrapher
	cd "$(DIR)" && "$(CURDIR)/build/tesseragrapher"

# Where `make install` puts the program (PREFIX/bin, PREFIX/libexec/tesseragrapher, the manual
# pages and the bash completion under PREFIX/share) and the library (PREFIX/lib, its header in
# PREFIX/include, its pkg-config file in PREFIX/lib/pkgconfig); DESTDIR=/tmp/stage installs
# below a folder of its own, for packaging. `make uninstall` (with the same PREFIX, or the same
# DESTDIR) removes what the installs into that root put there.
PREFIX ?= /usr/local
install: bootstrap
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target tesseragrapher readgif tesseragrapher-window \
	    tesseragrapher_shared tesseragrapher_static
	cmake --install build --prefix "$(PREFIX)"

# BUILD: the build folder whose installs are undone. Each install root (DESTDIR where there is
# one, else PREFIX) has its own manifest there (man/CMakeLists.txt), named by the root's
# SHA-256: uninstalling one root removes only what installs into it put there.
BUILD ?= build
INSTALL_ROOT = $(if $(DESTDIR),$(DESTDIR),$(abspath $(PREFIX)))
MANIFEST = $(BUILD)/install_manifests/$(shell printf '%s' '$(INSTALL_ROOT)' | sha256sum | cut -d' ' -f1).txt
uninstall:
	@test -f "$(MANIFEST)" || { echo "nothing was installed into $(INSTALL_ROOT) from $(BUILD)/"; exit 1; }
	sed 's|^|$(DESTDIR)|' "$(MANIFEST)" | xargs -d '\n' rm -f --
	sed -n 's|/[^/]*$$||p' "$(MANIFEST)" | sort -u | grep '/tesseragrapher$$' | \
	    sed 's|^|$(DESTDIR)|' | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm -f "$(MANIFEST)"

# Every C++ source git knows of, wherever it stands.
format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
