#!/usr/bin/env python3
"""A sale made on a terminal while its server is frozen past the terminal's deadline, as a busy or
sleeping computer or a Wi-Fi drop does it: two harness processes, one a server (its data folder in
`servidor` mode) and one a terminal connected to it. The server is stopped with SIGSTOP, the sale
fails as unavailable, the server is resumed with SIGCONT and records the sale that waited in its
socket, and the same sale is sent again: it is recorded once, the stock moves once, the cash day has
one entry, and the retry answers the sale's id. Then the same with the retry sent at once (it may
arrive while the first still runs), and two deliberate identical sales, which are two.

Both processes run inside a network namespace of the test's own (unshare -rn, its loopback only),
so nothing leaves this computer and the server's fixed discovery port is free; where namespaces
cannot be made the test is skipped with a message (exit 77). The terminal's deadline is shortened
to 1.5 s by the harness's ZANTU_PONTE_PRAZO_MS.

usage: servidor_parado_teste.py <zantu-ponte>
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programa"))
from apoio import Ponte, esperar, falhas, porta_livre, verificar

NO_NAMESPACE = "ZANTU_TESTE_NO_NAMESPACE"
PRAZO_MS = 1500
INDISPONIVEL = ("SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 1,5 s; "
                "ele pode ter registrado o pedido, e repetir a mesma ação é seguro). Confira se o "
                "computador servidor está ligado e com o Zantu OS aberto.")


def dentro_de_um_namespace(harness):
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        print("pulado: este sistema não permite criar um namespace de rede (unshare -rn)")
        return 77
    ambiente = dict(os.environ, **{NO_NAMESPACE: "1"})
    return subprocess.run(["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                           sys.executable, os.path.abspath(__file__), harness],
                          env=ambiente).returncode


def erro_de(ponte, cmd, args):
    try:
        return ("ok", ponte.chamar(cmd, args))
    except RuntimeError as e:
        return ("erro", str(e).removeprefix("chamar: "))


def main(harness):
    with tempfile.TemporaryDirectory(prefix="zantu-parado-") as base:
        return loja(harness, base)


def loja(harness, base):
    servidor = Ponte(harness, os.path.join(base, "servidor"))
    os.environ["ZANTU_PONTE_PRAZO_MS"] = str(PRAZO_MS)
    terminal = Ponte(harness, os.path.join(base, "terminal"))
    del os.environ["ZANTU_PONTE_PRAZO_MS"]
    try:
        porta = porta_livre()
        servidor.chamar("auth_criar_admin", {"nome": "Ana", "login": "ana", "senha": "1234"})
        servidor.direto("rede_definir_porta", {"porta": porta})
        servidor.chamar("sistema_definir_modo", {"modo": "servidor"})
        item = servidor.chamar("catalogo_salvar", {"x": {
            "tipo": "produto", "nome": "Fone", "preco": 7990, "controla_estoque": True,
            "comissionavel": False, "ativo": True, "estoque_inicial": 10}})
        terminal.direto("rede_conectar", {"endereco": f"127.0.0.1:{porta}"})
        terminal.chamar("auth_entrar", {"login": "ana", "senha": "1234"})
        venda = {"v": {"itens": [{"catalogo_id": item, "descricao": "Fone", "qtd": 1,
                                  "valor_unit": 7990}],
                       "pagamentos": [{"forma_pagamento_id": 1, "valor": 7990}]}}
        hoje = time.strftime("%Y-%m-%d")

        def vendas():
            return servidor.chamar("vendas_listar", {"inicio": hoje, "fim": hoje})

        def conferir(quantas, titulo):
            lista = vendas()
            fisico = [i for i in servidor.chamar("catalogo_listar", {"f": {}})
                      if i["id"] == item][0]["fisico"]
            saidas = [m for m in servidor.chamar("estoque_movimentos", {"catalogoId": item})
                      if m["origem"] == "venda"]
            entradas = [m for m in servidor.chamar("caixa_dia", {"data": hoje})["movimentos"]
                        if m["tipo"] == "recebimento"]
            verificar(len(lista) == quantas, f"{titulo}: {quantas} venda(s) ({len(lista)})")
            verificar(fisico == 10 - quantas, f"{titulo}: estoque {10 - quantas} ({fisico})")
            verificar(len(saidas) == quantas, f"{titulo}: {quantas} saída(s) ({len(saidas)})")
            verificar(len(entradas) == quantas,
                      f"{titulo}: {quantas} entrada(s) no caixa ({len(entradas)})")
            return lista

        def parada(ja_feitas, esperar_registro):
            os.kill(servidor.processo.pid, signal.SIGSTOP)
            try:
                falhou = erro_de(terminal, "venda_finalizar", venda)
            finally:
                os.kill(servidor.processo.pid, signal.SIGCONT)
            verificar(falhou == ("erro", INDISPONIVEL), f"a venda falha como indisponível: {falhou}")
            if esperar_registro:
                # The request that waited in the server's socket is read and run once it wakes.
                registrou = esperar(lambda: len(vendas()) == ja_feitas + 1, 10)
                print(f"o servidor registrou a venda ao acordar: {bool(registrou)}", flush=True)
            de_novo = erro_de(terminal, "venda_finalizar", venda)
            verificar(de_novo[0] == "ok", f"a mesma venda de novo é respondida: {de_novo}")
            return de_novo[1]

        id_venda = parada(0, esperar_registro=True)
        lista = conferir(1, "depois de parado e retomado")
        verificar(bool(lista) and lista[0]["id"] == id_venda,
                  f"a repetição responde o id da venda ({id_venda})")

        id_venda = parada(1, esperar_registro=False)
        lista = conferir(2, "repetida logo ao retomar")
        verificar(id_venda in [v["id"] for v in lista],
                  f"a repetição logo ao retomar responde o id da venda ({id_venda})")

        # Without a failure between them, the same sale twice is two sales.
        a = terminal.chamar("venda_finalizar", venda)
        b = terminal.chamar("venda_finalizar", venda)
        verificar(a != b, f"duas vendas iguais de propósito são duas ({a}, {b})")
        conferir(4, "duas vendas iguais de propósito")
    finally:
        try:
            os.kill(servidor.processo.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        terminal.parar()
        servidor.parar()
    return 1 if falhas else 0


if __name__ == "__main__":
    if os.environ.get(NO_NAMESPACE) == "1":
        sys.exit(main(sys.argv[1]))
    sys.exit(dentro_de_um_namespace(sys.argv[1]))
