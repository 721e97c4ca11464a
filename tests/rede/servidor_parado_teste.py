#!/usr/bin/env python3
"""Sales made on a terminal while its server is frozen past the terminal's deadline, killed or
restarted, as a busy or sleeping computer, a Wi-Fi drop or a power cut does it: two harness
processes, one a server (its data folder in `servidor` mode) and one a terminal connected to it.
Each sale is sent as the page sends it, under the key of the clerk's action; after each case the
sales, stock exits and cash entries are counted in the server's database:
- frozen, resumed, the same action repeated: one sale, and the repeat answers its id;
- the same, the repeat sent at once (it may arrive while the first still runs);
- a new, identical cart after a doubtful sale (a new action, a new key): two sales;
- two deliberate identical sales: two;
- the cart edited after a doubtful sale, sent again under its key: nothing runs, and the clerk is
  told that the earlier sale was recorded, with its number;
- the server killed with kill -9 just after it recorded the sale, and started again: the session is
  gone, the clerk logs in again, the repeat answers the sale's id and records nothing;
- the terminal closed after a doubtful sale and opened again: after the login it tells the clerk
  once that the sale was recorded, with its number; and a sale that never reached a server killed
  while frozen is told as not recorded.

Both processes run inside a network namespace of the test's own (unshare -rn, its loopback only),
so nothing leaves this computer and the server's fixed discovery port is free; where namespaces
cannot be made the test is skipped with a message (exit 77). The terminal's deadline is shortened
to 3 s by the harness's ZANTU_PONTE_PRAZO_MS.

usage: servidor_parado_teste.py <zantu-ponte>
"""
import os
import secrets
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programa"))
from apoio import Ponte, esperar, falhas, porta_livre, verificar

NO_NAMESPACE = "ZANTU_TESTE_NO_NAMESPACE"
PRAZO_MS = 3000
INDISPONIVEL = ("SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 3 s; "
                "ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro). "
                "Confira se o computador servidor está ligado e com o Zantu OS aberto.")
REINICIADO = ("SESSAO_EXPIRADA: O servidor não reconhece mais esta sessão (ele pode ter sido "
              "reiniciado). Entre novamente.")
ESTOQUE = 50


def dentro_de_um_namespace(harness):
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        print("pulado: este sistema não permite criar um namespace de rede (unshare -rn)")
        return 77
    ambiente = dict(os.environ, **{NO_NAMESPACE: "1"})
    return subprocess.run(["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                           sys.executable, os.path.abspath(__file__), harness],
                          env=ambiente).returncode


def resultado(ponte, cmd, args, chave=None):
    try:
        return ("ok", ponte.chamar(cmd, args, chave))
    except RuntimeError as e:
        return ("erro", str(e).removeprefix("chamar: "))


def acao():
    """The key of one clerk's action, as the page makes it: its first call."""
    return secrets.token_urlsafe(18) + "-1"


def main(harness):
    with tempfile.TemporaryDirectory(prefix="zantu-parado-") as base:
        return loja(harness, base)


class Loja:
    def __init__(self, harness, base):
        self.harness = harness
        self.base = base
        self.servidor = Ponte(harness, os.path.join(base, "servidor"))
        self.terminal = None

    def abrir_terminal(self):
        os.environ["ZANTU_PONTE_PRAZO_MS"] = str(PRAZO_MS)
        try:
            self.terminal = Ponte(self.harness, os.path.join(self.base, "terminal"))
        finally:
            del os.environ["ZANTU_PONTE_PRAZO_MS"]

    def reabrir_servidor(self, sinal):
        os.kill(self.servidor.processo.pid, sinal)
        self.servidor.processo.wait(30)
        self.servidor = Ponte(self.harness, os.path.join(self.base, "servidor"))
        # Its own bridge counts the sales, under its own login.
        self.servidor.chamar("auth_entrar", {"login": "ana", "senha": "1234"})

    def entrar(self):
        self.terminal.chamar("auth_entrar", {"login": "ana", "senha": "1234"})

    def parar(self):
        try:
            os.kill(self.servidor.processo.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        for p in (self.terminal, self.servidor):
            if p:
                p.parar()


def loja(harness, base):
    l = Loja(harness, base)
    try:
        return casos(l)
    finally:
        l.parar()


def casos(l):
    porta = porta_livre()
    l.servidor.chamar("auth_criar_admin", {"nome": "Ana", "login": "ana", "senha": "1234"})
    l.servidor.direto("rede_definir_porta", {"porta": porta})
    l.servidor.chamar("sistema_definir_modo", {"modo": "servidor"})
    item = l.servidor.chamar("catalogo_salvar", {"x": {
        "tipo": "produto", "nome": "Fone", "preco": 7990, "controla_estoque": True,
        "comissionavel": False, "ativo": True, "estoque_inicial": ESTOQUE}})
    l.abrir_terminal()
    l.terminal.direto("rede_conectar", {"endereco": f"127.0.0.1:{porta}"})
    l.entrar()

    def venda(qtd=1):
        return {"v": {"itens": [{"catalogo_id": item, "descricao": "Fone", "qtd": qtd,
                                 "valor_unit": 7990}],
                      "pagamentos": [{"forma_pagamento_id": 1, "valor": 7990 * qtd}]}}

    hoje = time.strftime("%Y-%m-%d")

    def vendas():
        return l.servidor.chamar("vendas_listar", {"inicio": hoje, "fim": hoje})

    def conferir(quantas, titulo):
        lista = vendas()
        fisico = [i for i in l.servidor.chamar("catalogo_listar", {"f": {}})
                  if i["id"] == item][0]["fisico"]
        saidas = [m for m in l.servidor.chamar("estoque_movimentos", {"catalogoId": item})
                  if m["origem"] == "venda"]
        entradas = [m for m in l.servidor.chamar("caixa_dia", {"data": hoje})["movimentos"]
                    if m["tipo"] == "recebimento"]
        verificar(len(lista) == quantas, f"{titulo}: {quantas} venda(s) ({len(lista)})")
        verificar(fisico == ESTOQUE - quantas,
                  f"{titulo}: estoque {ESTOQUE - quantas} ({fisico})")
        verificar(len(saidas) == quantas, f"{titulo}: {quantas} saída(s) ({len(saidas)})")
        verificar(len(entradas) == quantas,
                  f"{titulo}: {quantas} entrada(s) no caixa ({len(entradas)})")
        return lista

    def numero(id_venda):
        return [v for v in vendas() if v["id"] == id_venda][0]["numero"]

    def congelada(chave, ja_feitas, esperar_registro=True):
        """The sale sent while the server is frozen: it fails as unavailable; once resumed, the
        server reads and runs the request that waited in its socket."""
        os.kill(l.servidor.processo.pid, signal.SIGSTOP)
        try:
            falhou = resultado(l.terminal, "venda_finalizar", venda(), chave)
        finally:
            os.kill(l.servidor.processo.pid, signal.SIGCONT)
        verificar(falhou == ("erro", INDISPONIVEL), f"a venda falha como indisponível: {falhou}")
        if esperar_registro:
            registrou = esperar(lambda: len(vendas()) == ja_feitas + 1, 30)
            verificar(bool(registrou), "o servidor registra a venda ao acordar")

    # The same action repeated after the server woke.
    k = acao()
    congelada(k, 0)
    de_novo = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(de_novo[0] == "ok", f"a mesma ação de novo é respondida: {de_novo}")
    lista = conferir(1, "parado, retomado e repetido")
    verificar(lista[0]["id"] == de_novo[1], f"a repetição responde o id da venda ({de_novo})")

    # Repeated at once: it may arrive while the first still runs.
    k = acao()
    congelada(k, 1, esperar_registro=False)
    de_novo = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(de_novo[0] == "ok", f"repetida logo ao retomar: {de_novo}")
    conferir(2, "repetida logo ao retomar")

    # The clerk checked, cleared the cart, and the next customer buys the same: a new action.
    congelada(acao(), 2)
    nova = resultado(l.terminal, "venda_finalizar", venda(), acao())
    verificar(nova[0] == "ok", f"a venda do cliente seguinte é feita: {nova}")
    conferir(4, "um carrinho novo igual depois de uma venda duvidosa")

    # Without a failure between them, the same sale twice is two sales.
    a = l.terminal.chamar("venda_finalizar", venda(), acao())
    b = l.terminal.chamar("venda_finalizar", venda(), acao())
    verificar(a != b, f"duas vendas iguais de propósito são duas ({a}, {b})")
    conferir(6, "duas vendas iguais de propósito")

    # The cart edited after a doubtful sale, sent again under the same key.
    k = acao()
    congelada(k, 6)
    registrada = vendas()[0]
    editada = resultado(l.terminal, "venda_finalizar", venda(2), k)
    esperado = (f"REGISTRADO_ANTES:{registrada['id']}: A venda anterior já foi registrada "
                f"(Venda nº {registrada['numero']}) antes da alteração. Confira em Vendas.")
    verificar(editada == ("erro", esperado), f"o carrinho alterado: {editada}")
    conferir(7, "o carrinho alterado depois de uma venda duvidosa")

    # kill -9 just after the server recorded the sale, then started again.
    k = acao()
    congelada(k, 7)
    l.reabrir_servidor(signal.SIGKILL)
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(depois == ("erro", REINICIADO), f"depois do kill -9, a sessão acabou: {depois}")
    l.entrar()
    # After the login the terminal tells what became of its doubtful sales: this one, and the one
    # before the next customer's.
    avisos = l.terminal.direto("rede_pendencias")
    verificar(len(avisos) == 2 and all(a.startswith("A venda de R$ 79,90 enviada às ") and
                                       " foi registrada (Venda nº " in a for a in avisos),
              f"as vendas duvidosas são contadas depois do login: {avisos}")
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    lista = conferir(8, "repetida depois de um kill -9 e do novo login")
    verificar(depois == ("ok", lista[0]["id"]), f"a repetição responde a venda gravada: {depois}")

    # The terminal closed after a doubtful sale, and opened again.
    congelada(acao(), 8)
    registrada = vendas()[0]
    l.terminal.parar()
    l.abrir_terminal()
    verificar(l.terminal.direto("rede_pendencias") == [],
              "antes do login nada se pode conferir")
    l.entrar()
    avisos = l.terminal.direto("rede_pendencias")
    verificar(len(avisos) == 1 and avisos[0].startswith("A venda de R$ 79,90 enviada às ")
              and avisos[0].endswith(f"foi registrada (Venda nº {registrada['numero']})."),
              f"o terminal conta o que houve: {avisos}")
    verificar(l.terminal.direto("rede_pendencias") == [], "e conta uma vez só")
    conferir(9, "o terminal reaberto depois de uma venda duvidosa")

    # A sale that waited in the socket of a server killed while frozen never ran.
    os.kill(l.servidor.processo.pid, signal.SIGSTOP)
    falhou = resultado(l.terminal, "venda_finalizar", venda(), acao())
    verificar(falhou == ("erro", INDISPONIVEL), f"a venda falha como indisponível: {falhou}")
    l.reabrir_servidor(signal.SIGKILL)
    verificar(resultado(l.terminal, "ping", {})[1] == REINICIADO, "a sessão acabou")
    l.entrar()
    avisos = l.terminal.direto("rede_pendencias")
    verificar(len(avisos) == 1 and avisos[0].endswith(
        "não chegou ao servidor e não foi registrada."), f"a venda perdida é contada: {avisos}")
    conferir(9, "uma venda que não chegou ao servidor")
    return 1 if falhas else 0


if __name__ == "__main__":
    if os.environ.get(NO_NAMESPACE) == "1":
        sys.exit(main(sys.argv[1]))
    sys.exit(dentro_de_um_namespace(sys.argv[1]))
