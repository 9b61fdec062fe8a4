# Quick start: `make run` starts the program, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/bootstrap).
JOBS ?= $(shell nproc)
# The directory the program works in (its DOS current directory): the pictures live there.
DIR ?= $(CURDIR)
# Extra settings for every configure step, such as CMAKE_ARGS=-DTG_WERROR=ON (what CI uses).
CMAKE_ARGS ?=

.PHONY: all bootstrap build build-asan build-fuzz test fuzz-smoke run install uninstall format clean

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

test: build build-asan fuzz-smoke
	ctest --preset release -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Only the program and what it starts (the decoder, the window module), not the tests.
run: bootstrap
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target tesseragrapher
	cd "$(DIR)" && "$(CURDIR)/build/tesseragrapher"

# Where `make install` puts the program (PREFIX/bin, PREFIX/libexec/tesseragrapher, the manual
# pages and the bash completion under PREFIX/share); DESTDIR=/tmp/stage installs below a folder
# of its own, for packaging. `make uninstall` removes what the last install put there.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix "$(PREFIX)"

uninstall:
	@test -f build/install_manifest.txt || { echo "nothing was installed from build/"; exit 1; }
	sed 's|^|$(DESTDIR)|' build/install_manifest.txt | xargs -d '\n' rm -f --
	sed -n 's|/[^/]*$$||p' build/install_manifest.txt | sort -u | grep '/tesseragrapher$$' | \
	    sed 's|^|$(DESTDIR)|' | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --

# Every C++ source git knows of, wherever it stands.
format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
