#!/usr/bin/env python3
"""The C++ layers, checked: which folder of src/ may include which, and where Qt may appear.

Every include of a project file under src/ is an edge from the including file's folder to the folder
of the file it names: `#include "..."` a path beside the including file or from src/, `#include <...>`
a path from src/ (src/ is on the include path, so `<rede/servidor.hpp>` names src/rede as surely as
the quoted form). The core grows upwards:
nucleo <- despacho <- servicos and rede; programa and shell (the desktop program) and ponte (the
test harness) sit on top and may include any of them. Qt headers (<Q...>, <qt...>) belong to
programa and shell only: the core library and the harness build without Qt.

Exits 1 with one line per edge not allowed. `camadas.py [folder]` checks another tree laid out as
src/ (the tests' fixtures); by default the repository's src/.
"""
import re
import sys
from pathlib import Path

TODAS = {"nucleo", "despacho", "servicos", "rede", "programa", "shell", "ponte"}

# The folders each folder may include.
PERMITIDAS = {
    "nucleo": {"nucleo"},
    "despacho": {"nucleo", "despacho"},
    "servicos": {"nucleo", "despacho", "servicos"},
    "rede": {"nucleo", "despacho", "rede"},
    "programa": TODAS,
    "shell": TODAS,
    "ponte": TODAS,
}
COM_QT = {"programa", "shell"}

EXTENSOES = {".cpp", ".hpp", ".h", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT = re.compile(r"^(Q[A-Za-z]|qt)")


def pasta_do_incluido(raiz_src: Path, arquivo: Path, nome: str, aspas: str) -> str | None:
    """The src/ folder an include names, or None for a header from outside the tree.

    A quoted name is looked for beside the includer first, then from src/; an angled one only from
    src/. A name that is no file of the tree (a generated header) still says its layer by its first
    folder.
    """
    bases = (arquivo.parent, raiz_src) if aspas == '"' else (raiz_src,)
    for base in bases:
        alvo = (base / nome).resolve()
        if alvo.is_file():
            try:
                return alvo.relative_to(raiz_src.resolve()).parts[0]
            except ValueError:
                return None
    primeira = Path(nome).parts[0]
    return primeira if primeira in TODAS else None


def verificar(raiz_src: Path) -> list[str]:
    falhas = []
    for arquivo in sorted(p for p in raiz_src.rglob("*") if p.suffix in EXTENSOES):
        relativo = arquivo.relative_to(raiz_src)
        pasta = relativo.parts[0]
        if pasta not in PERMITIDAS:
            falhas.append(f"src/{relativo}: folder src/{pasta} has no layer rule in {Path(__file__).name}")
            continue
        linhas = arquivo.read_text(encoding="utf-8", errors="replace").splitlines()
        for numero, linha in enumerate(linhas, 1):
            m = INCLUDE.match(linha)
            if not m:
                continue
            aspas, nome = m.groups()
            onde = f"src/{relativo}:{numero}"
            escrito = f"<{nome}>" if aspas == "<" else f'"{nome}"'
            if aspas == "<" and QT.match(nome):
                if pasta not in COM_QT:
                    falhas.append(
                        f"{onde}: {escrito} is a Qt header; only src/programa and src/shell include Qt"
                    )
                continue
            alvo = pasta_do_incluido(raiz_src, arquivo, nome, aspas)
            if alvo is not None and alvo not in PERMITIDAS[pasta]:
                aceitas = ", ".join(sorted(PERMITIDAS[pasta]))
                falhas.append(
                    f"{onde}: src/{pasta} may not include {escrito} (src/{alvo}); "
                    f"src/{pasta} includes only {aceitas}"
                )
    return falhas


def main(argv: list[str]) -> int:
    raiz = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    falhas = verificar(raiz)
    for f in falhas:
        print(f, file=sys.stderr)
    if falhas:
        print(f"camadas: {len(falhas)} fault(s) in the layers of src/", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
