# The two everyday commands are `make run` and `make test`; both install what
# is missing first. `make build` and `make bench` are there for development;
# `make install`, `make uninstall` and `make deb` put Vellumo on the system.
BUILD      := build
CMAKE_DIR  := $(BUILD)/cmake
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

# The web build and its embedding run again only when one of their inputs
# changed: the web sources, the build scripts, the npm lockfile, and the
# host's CMake files, from which the open-source list names the libraries.
# Folders count too, so that a deleted file is noticed; the top ones are
# named "web/." and "scripts/." to keep them apart from the `web` target.
# The generated folders are outputs of the build itself.
WEB_STAMP  := $(BUILD)/generated/web.stamp
WEB_INPUTS := web/. scripts/. package.json package-lock.json $(wildcard host/CMakeLists.txt host/*/CMakeLists.txt) \
              $(shell find web scripts -mindepth 1 \( -path web/book/generated -o -path web/editor/generated \) \
                -prune -o -print)

# What `make install` put on this system, for `make uninstall`.
INSTALLED  := $(BUILD)/installed-files.txt

.PHONY: all deps build web host run test bench install uninstall deb clean

all: build

deps:
	@scripts/install-deps
	@scripts/install-node-modules

web: deps
	@$(MAKE) --no-print-directory $(WEB_STAMP)

$(WEB_STAMP): $(WEB_INPUTS)
	npm run --silent build
	node scripts/embed-web.mjs $(BUILD)/web $(BUILD)/generated
	@touch $@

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

# Installs what `make build` built and, like `cmake --install`, builds
# nothing itself, so that `sudo make install` writes nothing into the source
# tree as root.
install:
	@if [ ! -x $(BUILD)/vellumo ] || [ ! -f $(CMAKE_DIR)/cmake_install.cmake ]; then \
	  echo "Vellumo is not built yet: run \`make build\` first (as yourself, not root)." >&2; \
	  exit 1; \
	fi
	@if [ -n "$(DESTDIR)" ]; then \
	  DESTDIR="$(DESTDIR)" cmake --install $(CMAKE_DIR) --prefix "$(PREFIX)" --strip; \
	else \
	  scripts/install $(CMAKE_DIR) "$(PREFIX)" $(INSTALLED); \
	fi

uninstall:
	@scripts/uninstall $(INSTALLED)

deb: build
	rm -rf $(CMAKE_DIR)/package
	cd $(CMAKE_DIR) && cpack -G DEB -B "$(abspath $(CMAKE_DIR))/package"
	mv $(CMAKE_DIR)/package/*.deb $(BUILD)/

clean:
	rm -rf $(BUILD)
