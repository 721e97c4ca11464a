# Entry points for people and CI. Everything builds under build/.
.PHONY: deps ui build test formato ui-test ui-e2e ponte bench run pacote pacote-teste clean

JOBS ?= $(shell nproc)
# Empty: the project's version (CMakeLists.txt). Another one (make pacote ZANTU_VERSAO=1.0.1) builds
# the program and its package as that version, to try an update with; the next run without it goes
# back.
ZANTU_VERSAO ?=

deps:
	@bash scripts/deps.sh

# The web page into ui/dist: the program embeds it, so every build that makes the program needs it
# first. It says the program's version: ZANTU_VERSAO's, else the project's (ui/vite.config.ts).
ui: deps
	cd ui && ZANTU_VERSAO=$(ZANTU_VERSAO) npm run build

build: deps ui
	cmake --preset teste
	cmake --build --preset teste -j $(JOBS)

test: formato build
	ctest --preset teste -j $(JOBS)
	$(MAKE) --no-print-directory ui-test ui-e2e pacote-teste

# The sources' layout, checked: clang-format 14 with .clang-format for the C++, the C++ layers
# (scripts/camadas.py: which folder of src/ may include which, no include circle between units,
# Qt only in programa and shell, no business command or table named in nucleo, despacho, rede or
# shell), the length of a function in src/nucleo, src/despacho and src/rede (scripts/funcoes.py: at
# most 60 lines), prettier for the page, and its hook rules and import layers (ESLint with
# ui/eslint.config.js). Each rule check is also run against cases that break it
# (scripts/camadas_casos, scripts/funcoes_casos, ui/regras/casos), which must give exactly their
# errors.
formato: deps
	find src tests bench ferramentas -name '*.cpp' -o -name '*.hpp' | sort | xargs clang-format-14 --dry-run -Werror
	python3 scripts/camadas.py
	python3 scripts/camadas_teste.py
	python3 scripts/funcoes.py
	python3 scripts/funcoes_teste.py
	cd ui && npm run --silent formato && npm run --silent lint

# The page's bridge types written again from the core's command table (the test Ponte.Descricao
# fails while the checked-in file differs from it), then the page checked against them: a page
# already edited for the new types does not stop their writing. Configuring the build only needs
# some ui/dist, which vite makes without checking the types.
ponte: deps
	test -f ui/dist/index.html || (cd ui && npx vite build)
	cmake --preset teste
	cmake --build --preset teste -j $(JOBS) --target zantu-descrever
	./build/zantu-descrever > build/gerado.ts
	mv build/gerado.ts ui/src/ponte/comandos/gerado.ts
	$(MAKE) --no-print-directory ui

# The page's pure modules (Vitest).
ui-test:
	cd ui && npm test

# Browser tests: Debian's chromium against build/zantu-ponte serving ui/dist; screenshots in
# build/telas.
ui-e2e:
	cd ui && npm run build:vitrine && npm run e2e

# Each benchmark runs three times; the summary at the end takes the fastest run of each.
bench: deps ui
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	TZ=America/Sao_Paulo ./build/release/zantu-bench --benchmark_repetitions=3
	bash bench/ponte_pagina.sh build/release/zantu-os

# The desktop program, optimised, on this computer's own data folder. Under root (a fresh machine's
# only account) the page engine runs only without its sandbox, as its own convention for root asks:
# make run says so and turns it off; any other start as root is still refused.
run: deps ui
	cmake --preset programa -DZANTU_VERSAO=$(ZANTU_VERSAO)
	cmake --build --preset programa -j $(JOBS)
	@if [ "$$(id -u)" -eq 0 ]; then \
	  echo "make run: na conta root, o motor das páginas roda sem a sua proteção (QTWEBENGINE_DISABLE_SANDBOX=1)."; \
	  QTWEBENGINE_DISABLE_SANDBOX=1 ./build/programa/zantu-os; \
	else \
	  ./build/programa/zantu-os; \
	fi

# The Debian package of that program: build/pacote/zantu-os_<version>_amd64.deb, by CPack from the
# install rules (what goes where: pacote/CMakeLists.txt; how a shop installs it: docs/instalar.md).
# One commit gives one package, byte for byte: every time inside it (the Qt resources' times of the
# page, the compiler's, the archives' in the .deb) is the last commit's (SOURCE_DATE_EPOCH, the
# reproducible-builds convention); the linker's build id is a digest of what it links.
ZANTU_EPOCA := $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(ZANTU_EPOCA),)
pacote pacote-teste: export SOURCE_DATE_EPOCH ?= $(ZANTU_EPOCA)
endif

pacote: deps ui
	cmake --preset programa -DZANTU_VERSAO=$(ZANTU_VERSAO)
	cmake --build build/programa -j $(JOBS)
	cd build/programa && cpack -B $(CURDIR)/build/pacote

# The package as a clean machine meets it: lintian, the desktop entry, the metadata, the file list,
# apt's resolution of its dependencies, and the program unpacked from it under Xvfb with the tree
# out of its reach. Then the same commit built again (the page, and the program and its package in
# a second folder, through the compiler cache: about 30 s) must give the same bytes.
pacote-teste: pacote
	xvfb-run -a -s "-screen 0 1400x900x24 -br" \
	  python3 tests/pacote/pacote_teste.py build/programa build/pacote build
	JOBS=$(JOBS) python3 tests/pacote/reproducao_teste.py build/programa build/pacote

clean:
	rm -rf build ui/dist
