# Set-up, build and checks in two commands:
#   make test   installs missing build packages (as root, on Debian), builds
#               everything in build/ and runs every test
#   make demo   builds, then runs the main job on the bundled sample data
# Also: make build, make bench (the record-file benchmark against cp).
#   make test-asan  builds in build-asan with AddressSanitizer and
#                   UndefinedBehaviorSanitizer and runs every test there; any
#                   sanitizer report fails it
#   make fuzz       builds the fuzz targets with clang in build-fuzz and runs
#                   each for FUZZ_SECONDS (30 by default)

BUILD ?= build
JOBS ?= 2
PACKAGES := cmake g++ make libgtest-dev libbenchmark-dev faketime tmux bsdextrautils strace

.PHONY: all deps build test demo bench test-asan fuzz

all: build

# Installs only what is missing, so it is quick on a machine that has it all.
deps:
	@command -v dpkg >/dev/null 2>&1 || exit 0; \
	missing=""; \
	for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" -ne 0 ]; then echo "missing packages:$$missing (run as root to install them)" >&2; exit 1; fi; \
	echo "installing:$$missing"; \
	apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

demo: build
	bash tools/demo.sh $(BUILD)

bench: build
	bash bench/run.sh $(BUILD)
	bash bench/bxsweep.sh $(BUILD)
	bash bench/users_rebuild.sh $(BUILD)
	bash bench/listweft.sh $(BUILD)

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
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	rm -rf $(SANITIZER_REPORTS) && mkdir -p $(SANITIZER_REPORTS)
	@status=0; $(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) -j$(JOBS) --output-on-failure || status=1; \
	if [ -n "$$(ls -A $(SANITIZER_REPORTS))" ]; then \
	  echo "sanitizer reports:" >&2; cat $(SANITIZER_REPORTS)/* >&2; status=1; \
	fi; exit $$status

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)
