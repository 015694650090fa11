# The two everyday commands are `make run` and `make test`; both install what
# is missing first. `make build` and `make bench` are there for development.
BUILD      := build
CMAKE_DIR  := $(BUILD)/cmake
JOBS       ?= $(shell nproc)

.PHONY: all deps build web host run test bench clean

all: build

deps:
	@scripts/install-deps
	@scripts/install-node-modules

web: deps
	npm run --silent build
	node scripts/embed-web.mjs $(BUILD)/web $(BUILD)/generated

host: web
	cmake -S . -B $(CMAKE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(CMAKE_DIR) -j $(JOBS)

build: host

run: build
	./$(BUILD)/vellumo

test: build
	ctest --test-dir $(CMAKE_DIR) --output-on-failure -j 2

bench: build
	scripts/bench

clean:
	rm -rf $(BUILD)
