# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
# Where scripts/bootstrap puts a recent Node.js when the machine's own is too old (Debian 12 ships 18).
export PATH := $(CURDIR)/.toolchain/node/bin:$(PATH)
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run test soak fuzz bench screenshots package format clean

all: build

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	scripts/run-app $(BUILD_DIR)

test: build
	scripts/run-tests $(BUILD_DIR)

# The long kill -9 series: the host killed at a random moment $(KILLS) times amid saves and runs.
KILLS ?= 1000
soak: build
	ZELLIVANT_KILLS=$(KILLS) ZELLIVANT_HARNESS=$(abspath $(BUILD_DIR))/tools/zellivant-bridge-harness \
	  ZELLIVANT_BUILD_DIR=$(abspath $(BUILD_DIR)) npx vitest run ui/data/durability.test.ts

# Each fuzz target for FUZZ_SECONDS from its corpus; what it finds lands in $(BUILD_DIR)/fuzz-findings.
FUZZ_SECONDS ?= 600
fuzz: bootstrap
	scripts/run-fuzzers $(BUILD_DIR) $(FUZZ_SECONDS)

bench: build
	scripts/run-bench $(BUILD_DIR)

# Draws every screen in both languages and themes into $(BUILD_DIR)/screenshots, for people to look at.
screenshots: build
	ZELLIVANT_BUILD_DIR=$(abspath $(BUILD_DIR)) ZELLIVANT_BINARY=$(abspath $(BUILD_DIR))/host/zellivant \
	  scripts/with-display npx vitest run --config e2e/screenshots/vitest.config.ts

# The Debian packages zellivant and zellivant-cloud, into $(BUILD_DIR)/packages; with the screenshots the
# AppStream metadata names, when `make screenshots` has drawn them, ready to publish beside them.
package: build
	cmake --build $(BUILD_DIR) --target package
	scripts/gather-screenshots $(BUILD_DIR)

format: bootstrap
	git ls-files -- '*.cpp' '*.h' | xargs clang-format -i
	npm run --silent format

clean:
	rm -rf $(BUILD_DIR)
