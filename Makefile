# Quick start: `make run` starts the program, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/bootstrap).
JOBS ?= $(shell nproc)
# The directory the program works in (its DOS current directory): the pictures live there.
DIR ?= $(CURDIR)
# Extra settings for every configure step, such as CMAKE_ARGS=-DTG_WERROR=ON (what CI uses).
CMAKE_ARGS ?=

.PHONY: all bootstrap build build-asan build-fuzz test fuzz-smoke run format clean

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

run: build
	cd "$(DIR)" && "$(CURDIR)/build/tesseragrapher"

# Every C++ source git knows of, wherever it stands.
format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
