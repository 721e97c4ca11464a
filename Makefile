# Entry points for people and CI. Everything builds under build/.
.PHONY: deps build test bench clean

JOBS ?= $(shell nproc)

deps:
	@bash scripts/deps.sh

build: deps
	cmake --preset teste
	cmake --build --preset teste -j $(JOBS)

test: build
	ctest --preset teste -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	TZ=America/Sao_Paulo ./build/release/zantu-bench

clean:
	rm -rf build
