# Set-up, build and checks in two commands:
#   make test   installs missing build packages (as root, on Debian), builds
#               everything in build/ and runs every test
#   make demo   builds, then runs the main job on the bundled sample data
# Also: make build, make bench (the record-file benchmark against cp, and the
#               peak memory of a report-only run).
#   make install PREFIX=P   the programs and man pages into P (/usr/local)
#   make package    a Debian package with CPack in build/package/
#   make minimal    builds the programs alone (BUILD_TESTING=OFF) in build-minimal
#   make test-asan  builds in build-asan with AddressSanitizer and
#                   UndefinedBehaviorSanitizer and runs every test there; any
#                   sanitizer report fails it
#   CMAKE_ARGS=...  more configure options for the builds (CI: -DWARNINGS_AS_ERRORS=ON)
#   make fuzz       builds the fuzz targets with clang in build-fuzz and runs
#                   each for FUZZ_SECONDS (30 by default)

BUILD ?= build
JOBS ?= 2
# What the programs need to build; the tests need the rest.
BUILD_PACKAGES := cmake g++ make libncurses-dev
PACKAGES := $(BUILD_PACKAGES) libgtest-dev libbenchmark-dev faketime tmux bsdextrautils strace python3 \
	util-linux e2fsprogs mandoc man-db groff-base clang-format
PREFIX ?= /usr/local

.PHONY: all deps build-deps build test demo bench test-asan fuzz install package minimal

all: build

# Installs only what is missing, so it is quick on a machine that has it all.
deps: WANTED = $(PACKAGES)
build-deps: WANTED = $(BUILD_PACKAGES)
deps build-deps:
	@command -v dpkg >/dev/null 2>&1 || exit 0; \
	missing=""; \
	for p in $(WANTED); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" -ne 0 ]; then echo "missing packages:$$missing (run as root to install them)" >&2; exit 1; fi; \
	echo "installing:$$missing"; \
	apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j$(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# The demo needs bx-sweep and make-messages only (tools/demo.sh builds them);
# a fresh build folder is configured without the tests.
demo: build-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	bash tools/demo.sh $(BUILD)

# The programs and their man pages into $(PREFIX)/bin and $(PREFIX)/share/man/man1.
install: build-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bx-sweep defmorph listweft
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (programs, man pages, README) in $(BUILD)/package/.
package: build-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bx-sweep defmorph listweft
	cd $(BUILD) && cpack -G DEB -B $(abspath $(BUILD))/package
	dpkg-deb -c $(BUILD)/package/*.deb

# The programs build with a compiler, CMake and the terminal library alone.
MINIMAL_BUILD ?= build-minimal
minimal: build-deps
	cmake -S . -B $(MINIMAL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build $(MINIMAL_BUILD) -j$(JOBS)
	@for p in bx-sweep defmorph listweft; do test -x $(MINIMAL_BUILD)/bin/$$p || { echo "$$p not built" >&2; exit 1; }; done
	@echo "built without test packages: bx-sweep defmorph listweft"

# Every benchmark, then one verdict line per pass (bench/all.sh).
bench: build
	bash bench/all.sh $(BUILD)

# ---- Sanitizers and fuzzing.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
# Reports go to files as well as failing the program, so that a report from a
# program whose exit status a test pipeline drops still fails the run.
SANITIZER_REPORTS = $(abspath $(ASAN_BUILD))/sanitizer-reports
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=$(SANITIZER_REPORTS)/asan \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZER_REPORTS)/ubsan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	rm -rf $(SANITIZER_REPORTS) && mkdir -p $(SANITIZER_REPORTS)
	@status=0; $(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) -j$(JOBS) --output-on-failure || status=1; \
	if [ -n "$$(ls -A $(SANITIZER_REPORTS))" ]; then \
	  echo "sanitizer reports:" >&2; cat $(SANITIZER_REPORTS)/* >&2; status=1; \
	fi; exit $$status

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)
