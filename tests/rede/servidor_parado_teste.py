#!/usr/bin/env python3
"""Sales made on a terminal while its server is frozen past the terminal's deadline, killed or
restarted, its clock wrong, the terminal killed mid-write or its cable pulled, as a busy or
sleeping computer, a Wi-Fi drop or a power cut does it: two harness processes, one a server (its
data folder in `servidor` mode) and one a terminal connected to it. Each sale is sent as the page
sends it, under the key of the clerk's action; after each case the sales, stock exits and cash
entries are counted in the server's database, and the texts the clerk would read are checked:
- frozen, resumed, the same action repeated: one sale, and the repeat answers its id;
- the same, the repeat sent at once (it may arrive while the first still runs);
- a new, identical cart after a doubtful sale (a new action, a new key): two sales;
- two deliberate identical sales: two;
- the cart edited after a doubtful sale, sent again under its key, twice: nothing runs, the clerk
  is told both times that the earlier sale was recorded, with its number; only a new key (the
  clerk's own choice) makes a sale of the edited cart;
- the server killed with kill -9 just after it recorded the sale, and started again: the session
  is gone, the clerk logs in again, the repeat answers the sale's id and records nothing, and
  nothing is told about the sale the screen still holds;
- the server killed while frozen with a sale in its socket, restarted, the repeat after the new
  login: never "não foi registrada" about that sale, and one sale;
- the terminal killed while its sale is on its way (its answer dropped on the cable; and the server
  frozen, resumed after the kill): at the next start the clerk is told once that it was recorded;
- the terminal closed after a doubtful sale and opened again: told once after the login; a sale
  that never reached a server killed while frozen is told as not recorded;
- the cable pulled on the terminal's side: the cause is told at once, nothing is in doubt;
- a doubtful sale asked about after the server's clock moved 25 h ahead and 300 more writes of
  that terminal: told as recorded;
- the server's clock 2 days ahead, then corrected, then a keyed sale repeated after a kill -9: one
  sale;
- 15 rounds of a sale timed out on a frozen server and asked about at once, before the server
  wakes: whichever reaches it first, the clerk is told one true thing (a sale told as not recorded
  is never recorded afterwards: its late request is refused);
- 9 rounds of a sale held back on the way (a relay of the test's between the two) past the
  terminal's deadline and asked about: asked before it reaches the server, told as not recorded and
  the late sale refused ("Pedido recusado: ele chegou ao servidor depois…"); released first,
  recorded and told so; released as the question leaves, told what the database holds;
- a copy of the terminal's pending file restored after its sale was told and the sale's kept
  answer pruned: told as recorded, with its number;
- 100 doubts at once: every one told; a full list of 1,000: the next sale is refused with nothing
  sent, and every doubt is told; nothing stays in doubt on the server afterwards;
- the same server at a new address: its doubt told as recorded; a doubt sent to another server:
  told with where it went.

The server runs in a network namespace of its own, joined to the terminal's by a veth pair, both
inside a namespace of the test's own (unshare -rn), so nothing leaves this computer and the
server's fixed discovery port is free; where namespaces cannot be made the test is skipped with a
message (exit 77). The terminal's deadline is shortened to 3 s by the harness's
ZANTU_PONTE_PRAZO_MS; the server's clock is moved by ZANTU_PONTE_RELOGIO_DESVIO_S. The server's
standard error is kept: a sanitizer's report in it fails the test, and so does a server that ended
before the test ended it.

usage: servidor_parado_teste.py <zantu-ponte>
"""
import contextlib
import ctypes
import json
import os
import secrets
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programa"))
from apoio import Ponte, esperar, falhas, porta_livre, verificar

NO_NAMESPACE = "ZANTU_TESTE_NO_NAMESPACE"
PRAZO_MS = 3000
FIM = "Confira se o computador servidor está ligado e com o Zantu OS aberto."
INDISPONIVEL = ("SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 3 s; "
                "ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro). "
                + FIM)
SEM_REDE = ("SERVIDOR_INDISPONIVEL: Servidor indisponível (este computador está sem conexão com "
            "a rede). " + FIM)
REINICIADO = ("SESSAO_EXPIRADA: O servidor não reconhece mais esta sessão (ele pode ter sido "
              "reiniciado). Entre novamente.")
NAO_REGISTRADA = "não chegou ao servidor e não foi registrada."
RECUSADA_TARDE = ("Pedido recusado: ele chegou ao servidor depois de ter sido dado como não "
                  "registrado, e nada foi gravado. Se ainda for preciso, faça de novo.")
CHEIO = ("Este terminal já tem 1.000 pedidos sem resposta do servidor, o máximo que ele guarda, e "
         "não envia outro antes de conferi-los. Eles são conferidos em \"Pedidos sem resposta\" "
         "assim que o servidor voltar a responder; depois, faça de novo.")
ESTOQUE = 500
# The two ends of the cable: the terminal's (in the test's namespace) and the server's.
IP_TERMINAL, IP_SERVIDOR = "10.200.0.1", "10.200.0.2"
# The server's second address on the same cable (a new lease, a second card).
IP_SERVIDOR_NOVO = "10.200.0.3"
CLONE_NEWNET = 0x40000000
libc = ctypes.CDLL(None, use_errno=True)


def dentro_de_um_namespace(harness):
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        print("pulado: este sistema não permite criar um namespace de rede (unshare -rn)")
        return 77
    ambiente = dict(os.environ, **{NO_NAMESPACE: "1"})
    return subprocess.run(["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                           sys.executable, os.path.abspath(__file__), harness],
                          env=ambiente).returncode


def setns(fd):
    if libc.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")


class Computador:
    """The server's computer: a network namespace held by a sleeping process, on the far end of
    a veth pair whose near end is the terminal's cable."""

    def __init__(self):
        self.guardiao = subprocess.Popen(["unshare", "-n", "sleep", "infinity"])
        proprio = os.readlink("/proc/self/ns/net")
        caminho = f"/proc/{self.guardiao.pid}/ns/net"
        if not esperar(lambda: os.readlink(caminho) != proprio, 10, 0.02):
            raise RuntimeError("o namespace do servidor não foi criado")
        self.caminho = caminho
        self.fd = os.open(caminho, os.O_RDONLY)
        self.proprio = os.open("/proc/self/ns/net", os.O_RDONLY)
        subprocess.run(["ip", "link", "add", "cabo", "type", "veth", "peer", "name", "cabo-srv",
                        "netns", str(self.guardiao.pid)], check=True)
        subprocess.run(["ip", "addr", "add", f"{IP_TERMINAL}/24", "dev", "cabo"], check=True)
        self.cabo(True)
        for comando in (["ip", "link", "set", "lo", "up"],
                        ["ip", "addr", "add", f"{IP_SERVIDOR}/24", "dev", "cabo-srv"],
                        ["ip", "addr", "add", f"{IP_SERVIDOR_NOVO}/24", "dev", "cabo-srv"],
                        ["ip", "link", "set", "cabo-srv", "up"]):
            subprocess.run(["nsenter", f"--net={caminho}", *comando], check=True)

    def cabo(self, ligado):
        """The terminal's side of the cable, plugged in or pulled."""
        subprocess.run(["ip", "link", "set", "cabo", "up" if ligado else "down"], check=True)

    def conexoes(self, porta):
        """The connections the server still holds on its port (being read, run or answered)."""
        saida = subprocess.run(["nsenter", f"--net={self.caminho}", "ss", "-Htan"],
                               capture_output=True, text=True, check=True).stdout
        return [linha for linha in saida.splitlines()
                if linha.split()[0] in ("ESTAB", "CLOSE-WAIT", "SYN-RECV")
                and linha.split()[3].endswith(f":{porta}")]

    @contextlib.contextmanager
    def dentro(self):
        setns(self.fd)
        try:
            yield
        finally:
            setns(self.proprio)

    def parar(self):
        self.guardiao.kill()
        self.guardiao.wait()


class PonteServidor(Ponte):
    """The server's harness, on its own computer: started there, and reached there."""

    def __init__(self, harness, base, computador, desvio=0):
        self.computador = computador
        # Every run's standard error, kept: a server that died by itself says why there.
        os.makedirs(base, exist_ok=True)
        # A process group of its own, whose parent (this test) is in another group of the same
        # session: never orphaned, so the frozen server is never sent the SIGHUP that the system
        # gives the stopped members of an orphaned group when one of its processes ends (as the
        # test's group is once the shell that started it in the background has gone).
        with open(os.path.join(base, "servidor.stderr"), "a") as erros:
            self.processo = subprocess.Popen(
                ["nsenter", f"--net={computador.caminho}", harness, "--porta", "0"],
                stdout=subprocess.PIPE, stderr=erros, text=True, process_group=0,
                env=dict(os.environ, ProgramData=os.path.join(base, "dados"),
                         ASAN_OPTIONS="detect_leaks=0", ZANTU_PONTE_RELOGIO_DESVIO_S=str(desvio)))
        linha = self.processo.stdout.readline().split()
        self.url = f"http://127.0.0.1:{linha[1]}"

    def direto(self, nome, args=None):
        with self.computador.dentro():
            return super().direto(nome, args)


class Retentor:
    """A relay on the terminal's computer between it and its server, which holds back the requests
    under one key, as a slow or congested link holds a request while a later one passes: each held
    request is read whole and reaches the server only when released (its terminal may have given
    up on it meanwhile), and the server's answer to it is kept."""

    def __init__(self, destino):
        self.destino = destino
        self.escuta = socket.create_server(("127.0.0.1", 0))
        self.endereco = f"127.0.0.1:{self.escuta.getsockname()[1]}"
        self.trava = threading.Lock()
        self.chave = None
        self.presos = []
        self.soltos = []  # threads that deliver released requests
        self.respostas = []  # the server's answers to them, whole
        threading.Thread(target=self._aceitar, daemon=True).start()

    def reter(self, chave):
        with self.trava:
            self.chave = chave

    def retidos(self):
        with self.trava:
            return len(self.presos)

    def soltar(self):
        """Sends every held request on to the server; answers once the server has answered them."""
        with self.trava:
            presos, self.presos, self.chave = self.presos, [], None
        for pedido in presos:
            t = threading.Thread(target=self._entregar, args=(pedido,), daemon=True)
            t.start()
            self.soltos.append(t)
        for t in self.soltos:
            t.join(60)
        self.soltos = []

    def _aceitar(self):
        while True:
            try:
                cliente, _ = self.escuta.accept()
            except OSError:
                return
            threading.Thread(target=self._atender, args=(cliente,), daemon=True).start()

    def _atender(self, cliente):
        dados = b""
        while b"\r\n\r\n" not in dados:
            parte = cliente.recv(65536)
            if not parte:
                cliente.close()
                return
            dados += parte
        cabecalho = dados.split(b"\r\n\r\n", 1)[0].decode("latin-1").lower()
        with self.trava:
            reter = self.chave is not None and f"\r\nx-chave: {self.chave.lower()}\r\n" in cabecalho
        if reter:
            with self.trava:
                self.presos.append((cliente, Retentor._mensagem(cliente, dados)))
            return
        servidor = socket.create_connection(self.destino)
        servidor.sendall(dados)
        ida = threading.Thread(target=self._copiar, args=(cliente, servidor), daemon=True)
        ida.start()
        self._copiar(servidor, cliente)
        ida.join()
        cliente.close()
        servidor.close()

    @staticmethod
    def _mensagem(s, dados):
        """One HTTP message whole (its body by Content-Length), from what was read of it on."""
        while b"\r\n\r\n" not in dados and (parte := s.recv(65536)):
            dados += parte
        cabecalho = dados.split(b"\r\n\r\n", 1)[0]
        tamanho = next((int(l.split(b":", 1)[1]) for l in cabecalho.lower().split(b"\r\n")
                        if l.startswith(b"content-length:")), 0)
        while len(dados) < len(cabecalho) + 4 + tamanho and (parte := s.recv(65536)):
            dados += parte
        return dados

    @staticmethod
    def _copiar(de, para):
        try:
            while parte := de.recv(65536):
                para.sendall(parte)
            para.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def _entregar(self, pedido):
        cliente, dados = pedido
        with socket.create_connection(self.destino) as servidor:
            servidor.sendall(dados)
            resposta = Retentor._mensagem(servidor, b"")
        with self.trava:
            self.respostas.append(resposta.decode(errors="replace"))
        try:
            cliente.sendall(resposta)
        except OSError:
            pass  # its terminal gave up on it
        cliente.close()

    def fechar(self):
        self.escuta.close()


def escrever(ponte, cmd, args, chave):
    """A keyed write whose answer the page shows, as the page tells the terminal once it is on
    screen (the terminal keeps an answer until then)."""
    valor = ponte.chamar(cmd, args, chave)
    ponte.direto("rede_mostradas", {"mostradas": [base_de(chave)]})
    return valor


def resultado(ponte, cmd, args, chave=None):
    try:
        return ("ok", escrever(ponte, cmd, args, chave) if chave else ponte.chamar(cmd, args))
    except RuntimeError as e:
        return ("erro", str(e).removeprefix("chamar: "))
    except OSError as e:
        return ("caiu", str(e))


def acao():
    """The key of one clerk's action, as the page makes it: its first call."""
    return secrets.token_urlsafe(18).replace("-", "x").replace("_", "y") + "-1"


def base_de(chave):
    return chave.rsplit("-", 1)[0]


def main(harness):
    with tempfile.TemporaryDirectory(prefix="zantu-parado-") as base:
        return loja(harness, base)


class Loja:
    def __init__(self, harness, base):
        self.harness = harness
        self.base = base
        self.computador = Computador()
        self.servidor = PonteServidor(harness, os.path.join(base, "servidor"), self.computador)
        self.terminal = None

    def arquivo_pendentes(self):
        return os.path.join(self.base, "terminal", "dados", "Zantu OS", "pedidos_pendentes.json")

    def pendentes(self):
        """The keys the terminal keeps in doubt in its data folder, as a power cut leaves them (an
        answered one waits there only for its page to show it)."""
        try:
            with open(self.arquivo_pendentes()) as f:
                return [p["chave"] for p in json.load(f) if not p.get("respondida")]
        except FileNotFoundError:
            return []

    def gravar_pendentes(self, entradas):
        """The terminal's pending file as a copy restored (or an outage) leaves it, the terminal
        closed meanwhile and opened again."""
        self.terminal.parar()
        with open(self.arquivo_pendentes(), "w") as f:
            json.dump(entradas, f)
        self.abrir_terminal()

    def banco_servidor(self, sql, *args):
        """A reading of the server's database, beside the running server."""
        caminho = os.path.join(self.base, "servidor", "dados", "Zantu OS", "zevuruz.db")
        with contextlib.closing(sqlite3.connect(f"file:{caminho}?mode=ro", uri=True)) as banco:
            return banco.execute(sql, args).fetchall()

    def abrir_terminal(self):
        os.environ["ZANTU_PONTE_PRAZO_MS"] = str(PRAZO_MS)
        try:
            self.terminal = Ponte(self.harness, os.path.join(self.base, "terminal"))
        finally:
            del os.environ["ZANTU_PONTE_PRAZO_MS"]

    def matar_terminal(self):
        self.terminal.processo.kill()
        self.terminal.processo.wait(30)
        self.abrir_terminal()

    def reabrir_servidor(self, sinal, desvio=0):
        os.kill(self.servidor.processo.pid, sinal)
        self.servidor.processo.wait(30)
        self.servidor = PonteServidor(self.harness, os.path.join(self.base, "servidor"),
                                      self.computador, desvio)
        # Its own bridge counts the sales, under its own login.
        self.servidor.chamar("auth_entrar", {"login": "ana", "senha": "1234"})

    def entrar(self):
        # A login is slow work for the server (the password's hash): on a busy computer it may
        # pass the terminal's short deadline, and the clerk presses "Entrar" again.
        for vez in range(5):
            try:
                return self.terminal.chamar("auth_entrar", {"login": "ana", "senha": "1234"})
            except RuntimeError as e:
                if vez == 4 or "não respondeu em" not in str(e):
                    raise

    def parar(self):
        # A negative code is the signal that ended it.
        fim = self.servidor.processo.poll()
        verificar(fim is None, f"o servidor só termina quando o teste o encerra (terminou: {fim})")
        try:
            os.kill(self.servidor.processo.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        for p in (self.terminal, self.servidor):
            if p:
                p.parar()
        self.computador.parar()
        with open(os.path.join(self.base, "servidor", "servidor.stderr"), errors="replace") as f:
            erros = f.read()
        verificar("AddressSanitizer" not in erros and "runtime error" not in erros,
                  "sem erros dos sanitizadores no servidor" + (f":\n{erros[-3000:]}" if erros else ""))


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
    l.terminal.direto("rede_conectar", {"endereco": f"{IP_SERVIDOR}:{porta}"})
    l.entrar()

    def venda(qtd=1):
        return {"v": {"itens": [{"catalogo_id": item, "descricao": "Fone", "qtd": qtd,
                                 "valor_unit": 7990}],
                      "pagamentos": [{"forma_pagamento_id": 1, "valor": 7990 * qtd}]}}

    hoje = time.strftime("%Y-%m-%d")

    def vendas():
        return l.servidor.chamar("vendas_listar", {"inicio": hoje, "fim": hoje})

    # Units sold beyond one per sale (the edited cart of two made a sale of its own).
    a_mais = [0]

    def conferir(quantas, titulo):
        lista = vendas()
        fisico = [i for i in l.servidor.chamar("catalogo_listar", {"f": {}})
                  if i["id"] == item][0]["fisico"]
        saidas = [m for m in l.servidor.chamar("estoque_movimentos", {"catalogoId": item})
                  if m["origem"] == "venda"]
        entradas = [m for m in l.servidor.chamar("caixa_dia", {"data": hoje})["movimentos"]
                    if m["tipo"] == "recebimento"]
        verificar(len(lista) == quantas, f"{titulo}: {quantas} venda(s) ({len(lista)})")
        esperado = ESTOQUE - quantas - a_mais[0]
        verificar(fisico == esperado, f"{titulo}: estoque {esperado} ({fisico})")
        verificar(len(saidas) == quantas, f"{titulo}: {quantas} saída(s) ({len(saidas)})")
        verificar(len(entradas) == quantas,
                  f"{titulo}: {quantas} entrada(s) no caixa ({len(entradas)})")
        return lista

    def conferidos(*retidas):
        """What the terminal tells, as the page's dialog shows it: the page then says so."""
        contados = l.terminal.direto("rede_pendentes", {"retidas": [base_de(k) for k in retidas]})
        if not isinstance(contados, list):
            return contados
        chaves = [c["chave"] for c in contados]
        for i in range(0, len(chaves), 256):
            l.terminal.direto("rede_mostradas", {"mostradas": chaves[i:i + 256]})
        return [c["texto"] for c in contados]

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

    def morta_a_caminho(chave, ja_feitas, cabo):
        """The terminal killed while its sale is on its way, the server frozen meanwhile: with
        `cabo`, the server answers once the cable is pulled (the answer is lost); without, it
        wakes only after the kill. Either way it records the sale, and nobody hears of it."""
        os.kill(l.servidor.processo.pid, signal.SIGSTOP)
        enviada = threading.Thread(
            target=lambda: resultado(l.terminal, "venda_finalizar", venda(), chave))
        enviada.start()
        verificar(bool(esperar(lambda: chave in l.pendentes(), 5, 0.02)),
                  "a dúvida é anotada antes de a venda sair")
        time.sleep(0.3)  # the request in the server's socket
        if cabo:
            l.computador.cabo(False)
            os.kill(l.servidor.processo.pid, signal.SIGCONT)
            registrou = esperar(lambda: len(vendas()) == ja_feitas + 1, 30)
        l.terminal.processo.kill()
        l.terminal.processo.wait(30)
        enviada.join(30)
        if cabo:
            l.computador.cabo(True)
        else:
            os.kill(l.servidor.processo.pid, signal.SIGCONT)
            registrou = esperar(lambda: len(vendas()) == ja_feitas + 1, 30)
        verificar(bool(registrou), "o servidor registra a venda do terminal morto")
        verificar(l.pendentes() == [chave], f"a dúvida ficou na pasta: {l.pendentes()}")
        l.abrir_terminal()

    def uma_registrada(avisos, numero, titulo):
        verificar(len(avisos) == 1 and avisos[0].startswith("A venda de R$ 79,90 enviada às ")
                  and avisos[0].endswith(f"foi registrada (Venda nº {numero})."),
                  f"{titulo}: {avisos}")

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
    # Clearing the cart lets its key go: the terminal asks at once what became of it.
    k = acao()
    congelada(k, 2)
    uma_registrada(conferidos(), vendas()[0]["numero"], "o carrinho limpo é conferido na hora")
    nova = resultado(l.terminal, "venda_finalizar", venda(), acao())
    verificar(nova[0] == "ok", f"a venda do cliente seguinte é feita: {nova}")
    conferir(4, "um carrinho novo igual depois de uma venda duvidosa")

    # Without a failure between them, the same sale twice is two sales.
    a = escrever(l.terminal, "venda_finalizar", venda(), acao())
    b = escrever(l.terminal, "venda_finalizar", venda(), acao())
    verificar(a != b, f"duas vendas iguais de propósito são duas ({a}, {b})")
    conferir(6, "duas vendas iguais de propósito")

    # The cart edited after a doubtful sale, sent again under the same key, twice.
    k = acao()
    congelada(k, 6)
    registrada = vendas()[0]
    esperado = (f"REGISTRADO_ANTES:{registrada['id']}: A venda anterior já foi registrada "
                f"(Venda nº {registrada['numero']}) antes da alteração. Confira em Vendas.")
    for vez in ("o carrinho alterado", "o carrinho alterado, de novo"):
        editada = resultado(l.terminal, "venda_finalizar", venda(2), k)
        verificar(editada == ("erro", esperado), f"{vez}: {editada}")
        conferir(7, vez)
    verificar(conferidos(k) == [] and l.pendentes() == [], "a resposta encerrou a dúvida")
    # The clerk chooses to make a new sale of the edited cart: a new key.
    nova = resultado(l.terminal, "venda_finalizar", venda(2), acao())
    verificar(nova[0] == "ok", f"o carrinho alterado como venda nova: {nova}")
    a_mais[0] = 1
    conferir(8, "o carrinho alterado como venda nova")

    # kill -9 just after the server recorded the sale, then started again. The screen holds the
    # key until its repeat: nothing is told of it meanwhile.
    k = acao()
    congelada(k, 8)
    l.reabrir_servidor(signal.SIGKILL)
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(depois == ("erro", REINICIADO), f"depois do kill -9, a sessão acabou: {depois}")
    l.entrar()
    verificar(conferidos(k) == [], "a venda que a tela vai repetir não é contada")
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    lista = conferir(9, "repetida depois de um kill -9 e do novo login")
    verificar(depois == ("ok", lista[0]["id"]), f"a repetição responde a venda gravada: {depois}")
    verificar(conferidos() == [], "e nada fica por contar")

    # The server killed while frozen with the sale in its socket: the sale never ran. The repeat
    # after "Entrar novamente" records it; no text says otherwise.
    k = acao()
    os.kill(l.servidor.processo.pid, signal.SIGSTOP)
    falhou = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(falhou == ("erro", INDISPONIVEL), f"a venda falha como indisponível: {falhou}")
    l.reabrir_servidor(signal.SIGKILL)
    verificar(resultado(l.terminal, "venda_finalizar", venda(), k) == ("erro", REINICIADO),
              "a sessão acabou")
    l.entrar()
    antes = conferidos(k)
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    verificar(depois[0] == "ok", f"a repetição depois do novo login registra: {depois}")
    avisos = antes + conferidos()
    verificar(not any(NAO_REGISTRADA in a for a in avisos),
              f"nada diz que a venda não foi registrada: {avisos}")
    conferir(10, "o servidor morto parado, a venda repetida depois do login")

    # The terminal killed while its sale is on its way: its answer lost on the cable, or the
    # server frozen until after the kill. Told once at the next start, after the login.
    for n, cabo in ((11, True), (12, False)):
        k = acao()
        morta_a_caminho(k, n - 1, cabo)
        verificar(conferidos() == [], "antes do login nada se pode conferir")
        l.entrar()
        uma_registrada(conferidos(), vendas()[0]["numero"],
                       f"o terminal morto no meio da venda conta o que houve ({n})")
        verificar(conferidos() == [], "e conta uma vez só")
        conferir(n, "o terminal morto com a venda a caminho"
                 + (" e a resposta perdida no cabo" if cabo else " e o servidor parado"))

    # The terminal closed after a doubtful sale, and opened again.
    congelada(acao(), 12)
    registrada = vendas()[0]
    l.terminal.parar()
    l.abrir_terminal()
    l.entrar()
    uma_registrada(conferidos(), registrada["numero"], "o terminal reaberto conta o que houve")
    verificar(conferidos() == [], "e conta uma vez só")
    conferir(13, "o terminal reaberto depois de uma venda duvidosa")

    # A sale that waited in the socket of a server killed while frozen never ran: the cart was
    # cleared meanwhile, and the server, told of the doubt, knows that it has nothing of it.
    os.kill(l.servidor.processo.pid, signal.SIGSTOP)
    falhou = resultado(l.terminal, "venda_finalizar", venda(), acao())
    verificar(falhou == ("erro", INDISPONIVEL), f"a venda falha como indisponível: {falhou}")
    l.reabrir_servidor(signal.SIGKILL)
    verificar(resultado(l.terminal, "ping", {})[1] == REINICIADO, "a sessão acabou")
    l.entrar()
    avisos = conferidos()
    verificar(len(avisos) == 1 and avisos[0].endswith(NAO_REGISTRADA),
              f"a venda perdida é contada: {avisos}")
    conferir(13, "uma venda que não chegou ao servidor")

    # The cable pulled on the terminal's side: nothing could leave, and the clerk is told so at
    # once, with nothing in doubt.
    l.computador.cabo(False)
    inicio = time.monotonic()
    sem_cabo = resultado(l.terminal, "venda_finalizar", venda(), acao())
    demora = time.monotonic() - inicio
    l.computador.cabo(True)
    verificar(sem_cabo == ("erro", SEM_REDE), f"sem cabo: {sem_cabo}")
    verificar(demora < 2, f"dito logo ({demora:.1f} s)")
    verificar(l.pendentes() == [], "e nada fica em dúvida")
    conferir(13, "o cabo do terminal desligado")

    # A doubtful sale, then the server's clock 25 h ahead and 300 more writes of the terminal:
    # still told as recorded.
    k = acao()
    morta_a_caminho(k, 13, False)
    l.reabrir_servidor(signal.SIGKILL, desvio=25 * 3600)
    l.entrar()
    for n in range(300):
        escrever(l.terminal, "cliente_salvar", {"x": {"nome": f"Cliente {n}"}}, acao())
    avisos = conferidos()
    uma_registrada(avisos, vendas()[0]["numero"], "depois de 25 h e 300 escritas")
    conferir(14, "uma venda duvidosa depois de 25 h e 300 escritas")

    # The server's clock 2 days ahead, then corrected: a keyed sale repeated after a kill -9.
    def reentrar():
        verificar(resultado(l.terminal, "ping", {}) == ("erro", REINICIADO), "a sessão acabou")
        l.entrar()

    l.reabrir_servidor(signal.SIGKILL, desvio=2 * 24 * 3600)
    reentrar()
    for n in range(260):
        escrever(l.terminal, "cliente_salvar", {"x": {"nome": f"Adiantado {n}"}}, acao())
    l.reabrir_servidor(signal.SIGKILL)
    reentrar()
    k = acao()
    congelada(k, 14)
    l.reabrir_servidor(signal.SIGKILL)
    verificar(resultado(l.terminal, "venda_finalizar", venda(), k) == ("erro", REINICIADO),
              "a sessão acabou")
    l.entrar()
    depois = resultado(l.terminal, "venda_finalizar", venda(), k)
    lista = conferir(15, "o relógio corrigido e a venda repetida depois de um kill -9")
    verificar(depois == ("ok", lista[0]["id"]), f"a repetição responde a venda gravada: {depois}")
    feitas = 15

    # The clerk clears the cart of a sale timed out on a frozen server, and the terminal asks about
    # it at once: the question waits in the server's socket beside the sale. Whichever the server
    # reads first, the clerk is told one true thing, once every request of the round has ended.
    def sem_conexoes():
        return bool(esperar(lambda: not l.computador.conexoes(porta), 60, 0.05))

    registradas = nao_registradas = 0
    for rodada in range(1, 16):
        k = acao()
        avisos = []
        os.kill(l.servidor.processo.pid, signal.SIGSTOP)
        try:
            falhou = resultado(l.terminal, "venda_finalizar", venda(), k)
            pergunta = threading.Thread(target=lambda: avisos.extend(conferidos()))
            pergunta.start()
            time.sleep(0.05 * (rodada % 4))  # the question sent before, or as, the server wakes
        finally:
            os.kill(l.servidor.processo.pid, signal.SIGCONT)
        pergunta.join(60)
        verificar(falhou == ("erro", INDISPONIVEL), f"rodada {rodada}: indisponível: {falhou}")
        verificar(sem_conexoes(), f"rodada {rodada}: o servidor termina os pedidos")
        avisos += conferidos()
        agora = len(vendas())
        disse = avisos[0] if len(avisos) == 1 else ""
        if disse.endswith(f"foi registrada (Venda nº {vendas()[0]['numero']})."):
            registradas += 1
            verificar(agora == feitas + 1, f"rodada {rodada}: dita registrada e registrada")
        elif disse.endswith(NAO_REGISTRADA):
            nao_registradas += 1
            verificar(agora == feitas, f"rodada {rodada}: dita não registrada e nunca registrada")
            # The clerk makes it again: a new action.
            verificar(escrever(l.terminal, "venda_finalizar", venda(), acao()) is not None,
                      f"rodada {rodada}: feita de novo")
        else:
            verificar(False, f"rodada {rodada}: um só aviso, e verdadeiro: {avisos}")
        feitas += 1
        verificar(l.pendentes() == [], f"rodada {rodada}: nada fica em dúvida")
    print(f"rodadas: {registradas} registradas, {nao_registradas} não registradas")
    conferir(feitas, "a pergunta que alcança a venda, 15 rodadas")
    feitas = rodadas_retidas(l, venda, vendas, conferir, conferidos, feitas, porta)

    # A copy of the terminal's folder taken while a sale was in doubt, restored after the clerk was
    # told and after the server let the sale's kept answer go: still told as recorded.
    k = acao()
    congelada(k, feitas)
    feitas += 1
    with open(l.arquivo_pendentes()) as f:
        copia = json.load(f)
    numero = vendas()[0]["numero"]
    uma_registrada(conferidos(), numero, "a dúvida contada antes da cópia voltar")
    l.reabrir_servidor(signal.SIGKILL, desvio=25 * 3600)
    reentrar()
    guardada = lambda: l.banco_servidor(
        "SELECT count(*) FROM respostas_guardadas WHERE chave = ?", k)[0][0]
    for n in range(300):
        if not guardada():
            break
        escrever(l.terminal, "cliente_salvar", {"x": {"nome": f"Depois {n}"}}, acao())
    verificar(guardada() == 0, "a resposta guardada da venda foi podada")
    l.gravar_pendentes(copia)
    l.entrar()
    uma_registrada(conferidos(), numero, "a cópia antiga do arquivo de pendências")
    l.reabrir_servidor(signal.SIGKILL)
    reentrar()
    conferir(feitas, "a cópia antiga do arquivo de pendências")

    # 100 sales whose answers were lost (a long outage): every one told.
    modelo = dict(copia[0], enviado_em=time.strftime("%Y-%m-%d %H:%M:%S"),
                  enviado_s=int(time.time()), respondida=False, gravado=None)
    chaves = [acao() for _ in range(100)]
    for c in chaves:
        escrever(l.terminal, "venda_finalizar", venda(), c)
    feitas += 100
    l.gravar_pendentes([dict(modelo, chave=c) for c in chaves])
    l.entrar()
    avisos = conferidos()
    verificar(len(avisos) == 100 and all(" foi registrada (Venda nº " in a for a in avisos),
              f"as 100 dúvidas contadas: {len(avisos)}")
    conferir(feitas, "100 dúvidas")

    # A full list: the next sale is refused before it leaves, and no doubt is dropped.
    l.gravar_pendentes([dict(modelo, chave=acao()) for _ in range(1000)])
    l.entrar()
    cheia = resultado(l.terminal, "venda_finalizar", venda(), acao())
    verificar(cheia == ("erro", CHEIO), f"com 1.000 dúvidas a venda é recusada: {cheia}")
    verificar(len(l.pendentes()) == 1000, "e nenhuma dúvida sai da lista")
    avisos = conferidos()
    verificar(len(avisos) == 1000 and all(a.endswith(NAO_REGISTRADA) for a in avisos),
              f"as 1.000 dúvidas contadas: {len(avisos)}")
    verificar(l.pendentes() == [], "e a lista fica vazia")
    conferir(feitas, "1.000 dúvidas")
    # Nothing in doubt: the server keeps no answer past its bounds for this terminal any more.
    l.terminal.chamar("vendas_listar", {"inicio": hoje, "fim": hoje})
    verificar(l.banco_servidor("SELECT count(*) FROM respostas_guardadas WHERE em_duvida")
              == [(0,)], "nenhuma resposta fica isenta dos limites")

    # The same server found at a new address: its doubt is asked of it there.
    k = acao()
    congelada(k, feitas)
    feitas += 1
    numero = vendas()[0]["numero"]
    l.terminal.direto("rede_conectar", {"endereco": f"{IP_SERVIDOR_NOVO}:{porta}"})
    l.entrar()
    uma_registrada(conferidos(), numero, "o mesmo servidor em outro endereço")
    # A doubt that went to another server is told with where it went.
    l.gravar_pendentes([dict(modelo, chave=acao(), servidor="10.200.0.9:7420",
                             servidor_id="0123456789abcdef0123456789abcdef")])
    l.entrar()
    avisos = conferidos()
    verificar(len(avisos) == 1 and avisos[0].endswith(
        "foi para outro servidor, o de 10.200.0.9:7420, e não pôde ser conferida daqui. "
        "Confira em Vendas nesse servidor."), f"a dúvida de outro servidor: {avisos}")
    conferir(feitas, "o mesmo servidor em outro endereço")
    return 1 if falhas else 0


def rodadas_retidas(l, venda, vendas, conferir, conferidos, feitas, porta):
    """The sale held back on the way (a congested link) past the terminal's deadline, the cart
    cleared and the terminal asking about it: asked before the sale reaches the server, the clerk
    is told it was not recorded and the sale that arrives later is refused and never recorded;
    released first, it is recorded and told so; released as the question leaves, whichever the
    server reads first, what the clerk is told is what the database holds. Answers the sales made."""
    retentor = Retentor((IP_SERVIDOR, porta))
    l.terminal.direto("rede_conectar", {"endereco": retentor.endereco})
    l.entrar()
    conferidos()  # the server's identity, known before the first sale
    contagem = {}
    nomes = {"pergunta": "a pergunta antes", "venda": "a venda antes", "juntas": "juntas"}
    for rodada, ordem in enumerate(("pergunta", "venda", "juntas") * 3, 1):
        titulo = f"retida {rodada} ({nomes[ordem]})"
        k = acao()
        retentor.reter(k)
        falhou = resultado(l.terminal, "venda_finalizar", venda(), k)
        verificar(falhou == ("erro", INDISPONIVEL), f"{titulo}: indisponível: {falhou}")
        verificar(retentor.retidos() >= 1, f"{titulo}: a venda ficou no caminho")
        avisos = []
        if ordem == "pergunta":
            # Asked until answered (a question that ran out of time is asked again), and only
            # then the sale goes on its way.
            for _ in range(5):
                avisos += conferidos()
                if avisos:
                    break
            retentor.soltar()
        elif ordem == "venda":
            retentor.soltar()
            avisos += conferidos()
        else:
            solta = threading.Thread(target=retentor.soltar)
            solta.start()
            avisos += conferidos()
            solta.join(60)
        avisos += conferidos()
        erros = [json.loads(r.split("\r\n\r\n", 1)[1]).get("erro") for r in retentor.respostas]
        retentor.respostas = []
        disse = avisos[0] if len(avisos) == 1 else ""
        agora = len(vendas())
        if disse.endswith(f"foi registrada (Venda nº {vendas()[0]['numero']})."):
            contagem["registrada"] = contagem.get("registrada", 0) + 1
            verificar(agora == feitas + 1, f"{titulo}: dita registrada e registrada ({agora})")
            verificar(erros[:1] == [None], f"{titulo}: a venda que chegou rodou: {erros}")
            feitas += 1
        elif disse.endswith(NAO_REGISTRADA):
            contagem["não registrada"] = contagem.get("não registrada", 0) + 1
            verificar(agora == feitas, f"{titulo}: dita não registrada e nunca registrada ({agora})")
            verificar(erros and all(e == RECUSADA_TARDE for e in erros),
                      f"{titulo}: a venda que chegou depois foi recusada: {erros}")
            # The clerk makes it again: a new action.
            verificar(resultado(l.terminal, "venda_finalizar", venda(), acao())[0] == "ok",
                      f"{titulo}: feita de novo")
            feitas += 1
        else:
            verificar(False, f"{titulo}: um só aviso, e verdadeiro: {avisos}")
        if ordem != "juntas":
            esperado = "não registrada" if ordem == "pergunta" else "registrada"
            verificar((NAO_REGISTRADA if ordem == "pergunta" else " foi registrada (") in disse,
                      f"{titulo}: dita {esperado}: {disse}")
        verificar(l.pendentes() == [], f"{titulo}: nada fica em dúvida")
    print(f"rodadas retidas: {contagem}")
    conferir(feitas, "a venda retida no caminho, 9 rodadas")
    retentor.fechar()
    l.terminal.direto("rede_conectar", {"endereco": f"{IP_SERVIDOR}:{porta}"})
    l.entrar()
    conferidos()
    return feitas


if __name__ == "__main__":
    if os.environ.get(NO_NAMESPACE) == "1":
        sys.exit(main(sys.argv[1]))
    sys.exit(dentro_de_um_namespace(sys.argv[1]))
