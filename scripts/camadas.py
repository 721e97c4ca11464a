#!/usr/bin/env python3
"""The C++ layers, checked: which folder of src/ may include which, and where Qt may appear.

Every `#include "..."` under src/ is an edge from the including file's folder to the folder of the
file it names (a path from src/, or one beside the including file). The core grows upwards:
nucleo <- despacho <- servicos and rede; programa and shell (the desktop program) and ponte (the
test harness) sit on top and may include any of them. Qt headers (<Q...>, <qt...>) belong to
programa and shell only: the core library and the harness build without Qt.

Exits 1 with one line per edge not allowed.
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


def pasta_do_incluido(raiz_src: Path, arquivo: Path, nome: str) -> str | None:
    """The src/ folder a quoted include names: beside the includer first, else from src/."""
    for base in (arquivo.parent, raiz_src):
        alvo = (base / nome).resolve()
        if alvo.is_file():
            try:
                return alvo.relative_to(raiz_src.resolve()).parts[0]
            except ValueError:
                return None
    # Not a file of the tree (a generated header): its first folder still says its layer.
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
            if aspas == "<":
                if QT.match(nome) and pasta not in COM_QT:
                    falhas.append(
                        f"{onde}: <{nome}> is a Qt header; only src/programa and src/shell include Qt"
                    )
                continue
            alvo = pasta_do_incluido(raiz_src, arquivo, nome)
            if alvo is not None and alvo not in PERMITIDAS[pasta]:
                aceitas = ", ".join(sorted(PERMITIDAS[pasta]))
                falhas.append(
                    f'{onde}: src/{pasta} may not include "{nome}" (src/{alvo}); '
                    f"src/{pasta} includes only {aceitas}"
                )
    return falhas


def main() -> int:
    falhas = verificar(Path(__file__).resolve().parent.parent / "src")
    for f in falhas:
        print(f, file=sys.stderr)
    if falhas:
        print(f"camadas: {len(falhas)} fault(s) in the layers of src/", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
