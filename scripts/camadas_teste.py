#!/usr/bin/env python3
"""camadas.py against a tree of its own (camadas_casos/src, with its migrations): a quoted include
across the layers, an angled one of a project header, a Qt header in the core, the shell
including a business area's header and the shell including the program's own must each give
exactly its line, and the includes the layers allow none; three units whose includes go round, and
two that include each other (a source and its header one unit, so that no file reaches itself),
give each include of their circle with its way back; in src/rede, a business
command's name, the start of one and a business table or view must each give its line, and what
the network may name (its own tables, the users, a word that only begins a command's name,
comments) none; in src/nucleo, src/despacho and src/shell, a business table (in capitals too), a
command and the start of one each give theirs. A check that stopped seeing one of them would pass
every tree.
"""
import sys
from pathlib import Path

from casos import conferir

AQUI = Path(__file__).resolve().parent

ESPERADO = """\
src/despacho/angulos.hpp:2: src/despacho may not include <rede/servidor.hpp> (src/rede); src/despacho includes only despacho, nucleo
src/despacho/aspas.hpp:2: src/despacho may not include "servicos/limites.hpp" (src/servicos); src/despacho includes only despacho, nucleo
src/nucleo/qt.hpp:2: <QString> is a Qt header; only src/programa and src/shell include Qt
src/shell/bandeja.cpp:2: src/shell may not include "programa/encaixes.hpp" (src/programa); src/shell includes only despacho, nucleo, rede, shell
src/shell/impressao.cpp:2: src/shell may not include "servicos/financeiro/formas.hpp" (src/servicos); src/shell includes only despacho, nucleo, rede, shell
src/nucleo/config.cpp:2: "nucleo/estado.hpp" closes an include circle: nucleo/config -> nucleo/estado -> nucleo/modo -> nucleo/config
src/nucleo/estado.hpp:2: "nucleo/modo.hpp" closes an include circle: nucleo/estado -> nucleo/modo -> nucleo/config -> nucleo/estado
src/nucleo/modo.cpp:2: "nucleo/config.hpp" closes an include circle: nucleo/modo -> nucleo/config -> nucleo/estado -> nucleo/modo
src/rede/conexao.cpp:2: "rede/pendentes.hpp" closes an include circle: rede/conexao -> rede/pendentes -> rede/conexao
src/rede/pendentes.cpp:2: "rede/conexao.hpp" closes an include circle: rede/pendentes -> rede/conexao -> rede/pendentes
src/despacho/negocio.cpp:4: src/despacho names the business command venda_finalizar; what a command means to the shop is asked of its row
src/nucleo/negocio.cpp:2: src/nucleo names the business table vendas; what a command recorded is read by its area
src/nucleo/negocio.cpp:4: src/nucleo names the business table VENDAS (SQLite reads it as vendas); what a command recorded is read by its area
src/rede/negocio.cpp:6: src/rede names the business command venda_finalizar; what a command means to the shop is asked of its row
src/rede/negocio.cpp:8: src/rede names the business table vendas; what a command recorded is read by its area
src/rede/negocio.cpp:10: src/rede names "os_foto", the start of the business command os_foto_adicionar; what a command means to the shop is asked of its row
src/rede/negocio.cpp:19: src/rede names the business table v_vendas_do_dia; what a command recorded is read by its area
src/shell/negocio.cpp:3: src/shell names "os_foto", the start of the business command os_foto_adicionar; what a command means to the shop is asked of its row
camadas: 18 fault(s) in the layers of src/
"""


def main() -> int:
    return conferir("camadas_teste", AQUI / "camadas.py", AQUI / "camadas_casos" / "src", ESPERADO)


if __name__ == "__main__":
    sys.exit(main())
