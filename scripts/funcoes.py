#!/usr/bin/env python3
"""The bound on a function's length in the floors that every command crosses: a function of
src/nucleo, src/despacho or src/rede has at most 60 lines, from the line its definition starts on
to its closing brace. These are the floors a newcomer reads first and changes most carefully, so
each of their functions must fit a screen; the business areas, the shell and the start-up keep it
as a target (docs/architecture.md). Universal Ctags gives each definition's first and last line.

Usage: funcoes.py [ROOT]  (ROOT defaults to the repository; it holds src/). Exit 1 with one line
per function too long, 0 when none is.
"""
import json
import subprocess
import sys
from pathlib import Path

LIMITE = 60
ANDARES = ("nucleo", "despacho", "rede")


def definicoes(raiz: Path):
    pastas = [str(raiz / "src" / a) for a in ANDARES if (raiz / "src" / a).is_dir()]
    if not pastas:
        return []
    r = subprocess.run(
        ["ctags", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "--output-format=json",
         "-R", "-f", "-", *pastas],
        capture_output=True, text=True, check=True)
    for linha in r.stdout.splitlines():
        t = json.loads(linha)
        if t.get("_type") == "tag" and "end" in t:
            # The project's namespace and unnamed ones say nothing of where a function is.
            escopo = [p for p in t.get("scope", "").split("::")
                      if p and p != "zantu" and not p.startswith("__anon")]
            nome = "::".join([*escopo, t["name"]])
            yield Path(t["path"]), nome, int(t["line"]), int(t["end"])


def main() -> int:
    raiz = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    faltas = []
    for caminho, nome, inicio, fim in definicoes(raiz):
        linhas = fim - inicio + 1
        if linhas > LIMITE:
            relativo = caminho.resolve().relative_to(raiz)
            andar = relativo.parts[1]
            faltas.append((str(relativo), inicio,
                           f"{relativo}:{inicio}: {nome} has {linhas} lines; a function of "
                           f"src/{andar} has at most {LIMITE}"))
    for _, _, texto in sorted(faltas):
        print(texto, file=sys.stderr)
    if faltas:
        print(f"funcoes: {len(faltas)} function(s) too long", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
