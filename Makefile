# make run      installs what is missing, builds, starts Vexel
# make install  builds and installs, stripped, under PREFIX (/usr/local unless set; DESTDIR is honoured)
# make package  builds the Debian package (build/vexel_<version>_<arch>.deb)
# make test     installs what is missing, builds, runs every test (SANITIZE=1: everything under ASan/UBSan with
#               leak detection; TSAN=1: everything under ThreadSanitizer; either lists the tests it cannot run,
#               with their reasons, after the run)

JOBS      ?= $(shell nproc)
BUILD_DIR ?= build
SANITIZE  ?= 0
TSAN      ?= 0
XVFB      := xvfb-run -a -s "-screen 0 1920x1080x24"

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export LIBGL_ALWAYS_SOFTWARE := 1
export GALLIUM_DRIVER := llvmpipe

ifeq ($(SANITIZE),1)
  BUILD_DIR   := build-asan
  CMAKE_FLAGS := -DVEXEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  BUILD_WHAT  :=
  CTEST_WHAT  :=
else ifeq ($(TSAN),1)
  BUILD_DIR   := build-tsan
  CMAKE_FLAGS := -DVEXEL_TSAN=ON -DCMAKE_BUILD_TYPE=Debug
  BUILD_WHAT  :=
  CTEST_WHAT  :=
else
  CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_WHAT  :=
  CTEST_WHAT  :=
endif

FUZZ_SECONDS ?= 60
PREFIX       ?= /usr/local

.PHONY: all deps configure build run test bench fuzz clean install package

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) $(BUILD_WHAT)

# A sanitizer build disables the tests it cannot run; ctest names them, the list says why.
# Under TSAN=1 a test the ThreadSanitizer runtime itself killed (it could not map its shadow memory, no
# report) runs once more; any other failure stands.
test: build
	@$(XVFB) ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_WHAT) \
	  $(if $(filter 1,$(TSAN)),|| $(XVFB) bash tools/rerun-tsan-runtime-failures.sh $(BUILD_DIR) $(JOBS) $(CTEST_WHAT))
	@[ ! -s $(BUILD_DIR)/sanitizer-exclusions.txt ] || cat $(BUILD_DIR)/sanitizer-exclusions.txt

run: build
	@$(BUILD_DIR)/bin/Vexel

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && $(XVFB) "$$b"; done; true

# Every libFuzzer target, side by side, each for FUZZ_SECONDS; fails on the first crash found.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVEXEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target vexel_fuzzers
	@bash tools/run-fuzzers.sh build-fuzz/fuzz $(FUZZ_SECONDS)

install: build
	@cmake --install $(BUILD_DIR) --strip --prefix $(PREFIX)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf build build-asan build-tsan build-fuzz
