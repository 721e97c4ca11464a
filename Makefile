# Entry points for people and CI. Everything builds under build/.
.PHONY: deps build test bench run clean

JOBS ?= $(shell nproc)
# The page (ui/, its own `ui` target) is built before the program that embeds its ui/dist.
PAGINA := $(if $(wildcard ui/package.json),ui)

deps:
	@bash scripts/deps.sh

build: deps $(PAGINA)
	cmake --preset teste
	cmake --build --preset teste -j $(JOBS)

test: build
	ctest --preset teste -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	TZ=America/Sao_Paulo ./build/release/zantu-bench

# The desktop program, optimised, on this computer's own data folder.
run: deps $(PAGINA)
	cmake --preset programa
	cmake --build --preset programa -j $(JOBS)
	./build/programa/zantu-os

clean:
	rm -rf build
