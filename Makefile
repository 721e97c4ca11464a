# Entry points for people and CI. Everything builds under build/.
.PHONY: deps ui build test ui-test ui-e2e bench run clean

JOBS ?= $(shell nproc)
# The page (ui/, its own `ui` target) is built before the program that embeds its ui/dist.
PAGINA := $(if $(wildcard ui/package.json),ui)

deps:
	@bash scripts/deps.sh

# The web page into ui/dist, before the C++ build that embeds it.
ui: deps
	cd ui && npm run build

build: deps $(PAGINA)
	cmake --preset teste
	cmake --build --preset teste -j $(JOBS)

test: build
	ctest --preset teste -j $(JOBS)
	$(MAKE) --no-print-directory ui-test ui-e2e

# The page's pure modules (Vitest).
ui-test:
	cd ui && npm test

# Browser tests: Debian's chromium against build/zantu-ponte serving ui/dist; screenshots in
# build/telas.
ui-e2e:
	cd ui && npm run build:vitrine && npm run e2e

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	TZ=America/Sao_Paulo ./build/release/zantu-bench
	bash bench/ponte_pagina.sh build/release/zantu-os

# The desktop program, optimised, on this computer's own data folder.
run: deps $(PAGINA)
	cmake --preset programa
	cmake --build --preset programa -j $(JOBS)
	./build/programa/zantu-os

clean:
	rm -rf build ui/dist
