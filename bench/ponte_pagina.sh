#!/bin/sh
# The bridge's figure in an optimised program: a 1 MB answer from `invocar` to the value in the
# page's JavaScript, under a bare X server. Skipped (with a note) where there is no xvfb-run.
# usage: bench/ponte_pagina.sh <zantu-os>
set -eu
programa=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "ponte: sem xvfb-run, a medida da ponte não foi feita"
  exit 0
fi
saida=$(dirname "$programa")
exec xvfb-run -a -s "-screen 0 1400x900x24 -br" \
  python3 "$(dirname "$0")/../tests/programa/xvfb_teste.py" --ponte "$programa" "$saida"
