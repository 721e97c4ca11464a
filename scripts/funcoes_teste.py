#!/usr/bin/env python3
"""funcoes.py against a tree of its own (funcoes_casos/src): a free function of src/rede one line
past the bound and a member function of src/despacho past it must each give exactly its line; a
function of exactly 60 lines and a long one in a business area none. A check that counted one line
short, skipped member functions or held the areas too would fail here.
"""
import sys
from pathlib import Path

from casos import conferir

AQUI = Path(__file__).resolve().parent

ESPERADO = """\
src/despacho/metodo.cpp:6: Caminho::andar has 73 lines; a function of src/despacho has at most 60
src/rede/longa.cpp:2: longa_demais has 61 lines; a function of src/rede has at most 60
funcoes: 2 function(s) too long
"""


def main() -> int:
    return conferir("funcoes_teste", AQUI / "funcoes.py", AQUI / "funcoes_casos", ESPERADO)


if __name__ == "__main__":
    sys.exit(main())
