# Set-up, build and checks in two commands:
#   make test   installs missing build packages (as root, on Debian), builds
#               everything in build/ and runs every test
#   make demo   builds, then runs the main job on the bundled sample data
# Also: make build, make bench (the record-file benchmark against cp).

BUILD ?= build
JOBS ?= 2
PACKAGES := cmake g++ make libgtest-dev libbenchmark-dev faketime tmux bsdextrautils

.PHONY: all deps build test demo bench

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
