#!/usr/bin/env python3
"""Two real programs as a shop runs them: one in `servidor` mode and one a terminal of it, each on
its own computer (a network namespace of its own, joined to the other's by a veth pair, inside one
of the tool's own: nothing leaves this computer) and its own X server (Xvfb, with openbox when
installed). The server's data folder is seeded through the bridge harness (its shop, its
administrator, a product with stock); the terminal is set up through its page, as a new shop
does ("Terminal", the server's address, "Conectar", "Entrar"). Then the clerk sells at the
terminal's counter ("Venda balcão") through the page, while:
- the server is frozen (SIGSTOP) during a sale: it times out, the clerk clears the cart ("Limpar"),
  the page asks about the doubt, the server is resumed;
- the server is killed (kill -9) with a cart ready, the clerk presses "Finalizar venda", the server
  is started again and the clerk sells that cart;
- the server is frozen during a sale, killed while frozen and started again, and the clerk presses
  "Limpar" at once;
- the terminal is killed (kill -9) during a sale and started again;
- the server's address is removed from the link, which stays up, and put back;
- from a third process on the terminal's computer: a body nested 100,000 levels, wide 2 MB bodies
  of empty lists, wrong logins under 200 fresh names, a few slow senders, while the clerk sells.
After each step the texts the clerk is shown are kept (and a screenshot of both screens), and the
server's database is read with sqlite3: every sale the clerk was told recorded is there once (its
stock exit and its receipt too), none told "não foi registrada" is ever there, and the server
process never died but where the tool killed it. A server fault is reported as a failure.

Every step says what the clerk must be told (the text, within how long) and what the database must
then hold, and fails by name otherwise: each sale the clerk was told recorded is there once, and
there are as many sales as he was told (none told "não foi registrada", none left "não pôde ser
conferida"); the product's stock is what it was less the units sold, and each day's receipts are
that day's sales' totals. The cases:
- vendas: two sales, each told "Venda nº N concluída";
- parado: the server frozen during a sale, the cart cleared, "Pedidos sem resposta" tells it;
- corrida: "Limpar" while the sale is on its way, in both orders (the server resumed after the
  sale's deadline, and before it), three rounds each: told once, by its own dialog or the list;
- servidor-morto: kill -9 of the server with a cart ready, "Finalizar venda" pressed: within 5 s
  "Servidor indisponível", nothing recorded; started again 8 s later: the notice goes by itself
  within 15 s, and the same cart is told sold within 15 s, the login asked for on the way;
- parado-morto: frozen during a sale, killed while frozen, started again, "Limpar" at once: the
  login is asked for over the screen, and the doubt told;
- terminal-morto: the terminal killed while its sale is on its way;
- apos-o-clique: the terminal killed 0, 30, 60, 100 and 200 ms after "Finalizar venda", started
  again: a recorded sale is told with its number after the login (it is never left untold) unless
  the clerk had acted after reading it;
- a-cada-50-ms: the same 0 to 1,000 ms after the press, every 50 ms;
- sozinho-a-cada-50-ms: the same with a third program working alone (mode local, its own data);
- sem-endereco: the server's address removed from the link: within 5 s "não foi encontrado na
  rede", nothing recorded; the address back, the same cart sold;
- hostis: from a third process, a body nested 100,000 levels (400 within 5 s), wide 2 MB bodies of
  empty lists (413 each within 15 s), wrong logins under 200 fresh names (each refused, most held
  back, within 30 s), slow senders (each cut by the server before it ends, within 12 s), while the
  clerk sells; then the clerk leaves and logs in again on the same computer (within 3 tries);
- aleatorio: the clerk sells in a loop for ZANTU_ALEATORIO_MINUTOS minutes (20) while, at moments
  drawn from a seed (printed; ZANTU_ALEATORIO_SEMENTE plays the same draws again), the server or
  the terminal is killed -9 (0–1,000 ms after "Finalizar venda", with the sale on its way, frozen
  and killed, or between sales) and started again; the clerk logs in when asked, does not ring
  again a sale he was told recorded, rings again one told "não foi registrada" or not told
  anything after the restart, and presses again the cart whose answer did not come. At the end
  the counts above, and the actions, kills of each kind, sales recorded and told, are printed.

The clerk reads the screen every half second and acts only on what he read: a number on screen at
a kill's instant is his only once he had acted after reading it (closed its dialog), so a sale
drawn but not acted upon must be told after the restart; every cart is checked ready before the
press.

It takes minutes (the program's deadline for a sale is 30 s), so it is a tool, not a test:
    rede_real.py <zantu-os> <output folder> [case ...]
(all the cases when none is named). Exit 0 when everything held, 1 when something did not, 77 when
namespaces or Xvfb cannot run here.
"""
import http.client
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "rede"))
from apoio import Ponte, Programa, esperar, falhas, verificar
from servidor_parado_teste import IP_SERVIDOR, Computador

NO_NAMESPACE = "ZANTU_REDE_REAL_NO_NAMESPACE"
PORTA = 7420
CODIGO = "7891234500017"
PRECO = 4990
ESTOQUE = 300
NAO_REGISTRADA = "não chegou ao servidor e não foi registrada."
NAO_CONFERIDA = "não pôde ser conferida"
# The sale's dialog when its number could not be read yet.
SEM_NUMERO = "O número e o cupom aparecem aqui assim que puderem ser lidos."
CASOS = ("vendas", "parado", "corrida", "servidor-morto", "parado-morto", "terminal-morto",
         "apos-o-clique", "a-cada-50-ms", "sozinho-a-cada-50-ms", "sem-endereco", "hostis",
         "aleatorio")
# The clerk looks at the screen every half second and acts only on what he read.
OLHAR_S = 0.5


def dentro_de_um_namespace(programa, saida, casos):
    if not shutil.which("Xvfb"):
        print("pulado: sem Xvfb")
        return 77
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        print("pulado: este sistema não permite criar um namespace de rede (unshare -rn)")
        return 77
    # The tool in a process group of its own, whose parent (this process, waiting) is in another
    # group of the same session: never orphaned, so the frozen server is never sent the SIGHUP that
    # the system gives the stopped members of an orphaned group when one of its processes ends.
    dentro = subprocess.Popen(
        ["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$0" "$@"', sys.executable,
         os.path.abspath(__file__), programa, saida, *casos],
        env=dict(os.environ, **{NO_NAMESPACE: "1"}), process_group=0)
    try:
        return dentro.wait()
    except KeyboardInterrupt:
        dentro.send_signal(signal.SIGINT)  # it ends its programs and X servers
        return dentro.wait()


class Tela:
    """An X server of its own (on the computer `ns`, a namespace path, or this one), with openbox."""

    def __init__(self, ns=None):
        prefixo = ["nsenter", f"--net={ns}"] if ns else []
        leitura, escrita = os.pipe()
        self.x = subprocess.Popen(
            [*prefixo, "Xvfb", "-displayfd", str(escrita), "-screen", "0", "1400x900x24",
             "-nolisten", "tcp"], pass_fds=(escrita,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(escrita)
        with os.fdopen(leitura) as f:
            self.display = ":" + f.readline().strip()
        self.wm = None
        if shutil.which("openbox"):
            self.wm = subprocess.Popen([*prefixo, "openbox", "--sm-disable"],
                                       env=dict(os.environ, DISPLAY=self.display),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def foto(self, caminho):
        subprocess.run(["import", "-display", self.display, "-window", "root", caminho],
                       capture_output=True)

    def parar(self):
        for p in (self.wm, self.x):
            if p:
                p.terminate()
                p.wait(10)


# What the page offers the tool: its buttons, fields and the texts the clerk reads.
Z = r"""
const Z = {
  visivel: (e) => !!e && e.getClientRects().length > 0,
  // A dialog on top holds the clerk's clicks: its buttons first.
  botao(texto) {
    const dialogos = [...document.querySelectorAll('[role=dialog], [role=alertdialog]')]
      .filter(Z.visivel);
    const raizes = [...dialogos.reverse(), document];
    for (const raiz of raizes) {
      const b = [...raiz.querySelectorAll('button')]
        .find((b) => b.textContent.trim() === texto && Z.visivel(b));
      if (b) return b;
    }
    return undefined;
  },
  clicar(texto) {
    const b = Z.botao(texto);
    if (!b || b.disabled) return false;
    b.click();
    return true;
  },
  escrever(el, valor) {
    const proto = el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, valor);
    el.dispatchEvent(new Event('input', {bubbles: true}));
    el.dispatchEvent(new Event('change', {bubbles: true}));
  },
  campo(rotulo) {
    const l = [...document.querySelectorAll('label')].find(
      (l) => l.querySelector('.campo-rotulo')?.textContent.trim() === rotulo && Z.visivel(l));
    return l && l.querySelector('input, select');
  },
  preencher(rotulo, valor) {
    const c = Z.campo(rotulo);
    if (!c) return false;
    Z.escrever(c, valor);
    return true;
  },
  // What the clerk reads: the dialogs on top, the error boxes, the titles.
  avisos() {
    const textos = (s) => [...document.querySelectorAll(s)].filter(Z.visivel)
      .map((e) => e.innerText.trim().replace(/\s+/g, ' '));
    return {dialogos: textos('[role=dialog], [role=alertdialog]'), erros: textos('[role=alert]'),
            titulos: textos('h1, h2')};
  },
};
"""


class Caixa:
    """The clerk at a program's page."""

    def __init__(self, programa, dt):
        self.programa = programa
        self.dt = dt

    def js(self, corpo):
        return self.dt.avaliar("(() => {" + Z + corpo + "})()")

    def clicar(self, texto, segundos=30):
        """As the clerk clicks: "Servidor indisponível" covers the screen until it goes."""
        def clicado():
            if self.indisponivel() and texto != "Trocar de servidor":
                return False
            return self.js(f"return Z.clicar({json.dumps(texto)});")

        return bool(esperar(clicado, segundos))

    def avisos(self):
        return self.js("return Z.avisos();")

    def ve(self, texto, segundos=30):
        return esperar(lambda: texto in json.dumps(self.avisos(), ensure_ascii=False), segundos)

    def entrar(self, login="ana", senha="ana12345"):
        esperar(lambda: self.js("return !!Z.campo('Senha');"), 60)
        self.js(f"Z.preencher('Usuário', {json.dumps(login)});"
                f"Z.preencher('Senha', {json.dumps(senha)}); return true;")
        return self.clicar("Entrar")

    def ao_balcao(self, segundos=60):
        return bool(esperar(lambda: self.js(
            "const b = [...document.querySelectorAll('nav button, nav a')]"
            ".find((b) => b.textContent.trim().endsWith('Venda balcão'));"
            "if (!b) return false; b.click(); return !!Z.botao('Finalizar venda');"), segundos))

    def login_pedido(self):
        return any(d.startswith("Entrar novamente") for d in self.avisos()["dialogos"])

    def indisponivel(self):
        return any(d.startswith("Servidor indisponível") for d in self.avisos()["dialogos"])

    def carrinho(self):
        """The cart filled by the barcode reader and paid in full; answers once it can be sent.
        A login asked over the screen (a server started again) is given, and the code read again."""
        for _ in range(3):
            self.js("const i = document.querySelector('input[placeholder^=\"Código de barras\"]');"
                    f"Z.escrever(i, {json.dumps(CODIGO)});"
                    "i.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
                    "return true;")
            if esperar(lambda: self.login_pedido() or self.js(
                    "return !!Z.botao('Lançar pagamento');"), 30) and self.login_pedido():
                print(f"disse ao ler o código: {json.dumps(self.avisos(), ensure_ascii=False)}")
                self.entrar()
                esperar(lambda: not self.login_pedido(), 30)
                continue
            break
        self.clicar("Lançar pagamento", 20)
        return bool(esperar(lambda: self.js(
            "const b = Z.botao('Finalizar venda'); return !!b && !b.disabled;"), 20))

    def finalizar(self, segundos=90):
        """Presses "Finalizar venda"; answers what the clerk is shown once the sale is answered,
        and keeps how long that took (`segundos`)."""
        self.clicar("Finalizar venda", 10)
        inicio = time.monotonic()
        self.segundos = None

        def respondida():
            a = self.avisos()
            # A server started again knows no session: the login over the screen, then the sale
            # runs again by itself.
            if self.login_pedido():
                print(f"disse antes do novo login: {json.dumps(a, ensure_ascii=False)}")
                self.entrar()
                return None
            # The dialog's title takes the sale's number once its reading comes (a busy server
            # makes it wait).
            if any(d.startswith("Venda nº ") or "já registrada" in d for d in a["dialogos"]):
                return a
            if any(d.startswith("Venda concluída") and SEM_NUMERO in d for d in a["dialogos"]):
                return a
            if a["erros"] and self.js("const b = Z.botao('Finalizar venda');"
                                      "return !!b && !b.disabled;"):
                return a
            return None

        def medida():
            a = respondida()
            if a and self.segundos is None:
                self.segundos = time.monotonic() - inicio
            return a

        return esperar(medida, segundos, OLHAR_S) or self.avisos()

    def fechar_dialogo(self):
        for rotulo in ("Nova venda", "OK", "Fechar"):
            if self.js(f"return Z.clicar({json.dumps(rotulo)});"):
                return True
        return False

    def pendentes(self, segundos=60):
        """The text of "Pedidos sem resposta" once it shows."""
        return esperar(lambda: next((d for d in self.avisos()["dialogos"]
                                     if d.startswith("Pedidos sem resposta")), None), segundos)


class Loja:
    def __init__(self, programa, saida, base):
        self.programa = programa
        self.saida = saida
        self.base = base
        self.harness = os.path.join(os.path.dirname(programa), "zantu-ponte")
        self.computador = Computador()
        self.telas = {"servidor": Tela(self.computador.caminho), "terminal": Tela()}
        self.servidor = self.terminal = self.sozinho = None
        self.passo = 0
        self.disse = []  # (step, "registrada" | "não registrada", sale number or None)
        # The same of the computer that works alone (its own database).
        self.disse_sozinho = []

    def pasta(self, nome):
        return os.path.join(self.base, nome)

    def banco(self, sql, nome="servidor"):
        caminho = os.path.join(self.pasta(nome), "dados", "Zantu OS", "zevuruz.db")
        r = subprocess.run(["sqlite3", "-readonly", caminho, sql], capture_output=True, text=True)
        return r.stdout.strip()

    def semear_servidor(self, nome="servidor", modo="servidor"):
        ponte = Ponte(self.harness, self.pasta(nome))
        try:
            ponte.chamar("empresa_salvar", {"e": {"nome_fantasia": "Assistência Modelo"}})
            ponte.chamar("auth_criar_admin", {"nome": "Ana", "login": "ana", "senha": "ana12345"})
            ponte.chamar("catalogo_salvar", {"x": {
                "tipo": "produto", "nome": "Carregador", "codigo_barras": CODIGO, "preco": PRECO,
                "controla_estoque": True, "comissionavel": False, "ativo": True,
                "estoque_inicial": ESTOQUE}})
            ponte.chamar("sistema_definir_modo", {"modo": modo})
        finally:
            ponte.parar()

    def abrir(self, nome):
        if nome not in self.telas:
            self.telas[nome] = Tela()
        tela = self.telas[nome]
        ambiente = {"DISPLAY": tela.display}
        if nome == "servidor":
            p = Programa("nsenter", self.saida, self.pasta(nome), f"rede-real-{nome}",
                         f"--net={self.computador.caminho}", self.programa, ambiente=ambiente)
            with self.computador.dentro():
                dt = p.pagina()
        else:
            p = Programa(self.programa, self.saida, self.pasta(nome), f"rede-real-{nome}",
                         ambiente=ambiente)
            dt = p.pagina()
        verificar(dt is not None, f"o {nome} abre a sua página")
        caixa = Caixa(p, dt)
        setattr(self, nome, caixa)
        return caixa

    def matar(self, nome):
        """kill -9, and the engine's processes it leaves, by their ids."""
        p = getattr(self, nome).programa
        filhos = descendentes(p.processo.pid)
        p.processo.kill()
        p.processo.wait(30)
        for pid in filhos:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        p.saida.close()

    def servidor_vivo(self, titulo):
        vivo = self.servidor.programa.processo.poll() is None
        info = None
        if vivo:
            try:
                with self.computador.dentro():
                    c = http.client.HTTPConnection("127.0.0.1", PORTA, timeout=20)
                    c.request("GET", "/api/info")
                    info = c.getresponse().status
                    c.close()
            except OSError as e:
                info = str(e)
        verificar(vivo and info == 200, f"{titulo}: o servidor segue vivo e respondendo "
                  f"({'vivo' if vivo else 'morto'}, {info})")

    def fotos(self, titulo):
        self.passo += 1
        nomes = []
        for nome, tela in self.telas.items():
            caminho = os.path.join(self.saida, f"rede-real-{self.passo:02d}-{nome}.png")
            tela.foto(caminho)
            nomes.append(caminho)
        coberta = " (coberta por \"Servidor indisponível\")" if self.terminal and \
            self.terminal.programa.processo.poll() is None and self.terminal.indisponivel() else ""
        print(f"fotos {titulo}{coberta}: {' '.join(nomes)}", flush=True)

    def contar(self, titulo, nome="servidor"):
        """What the server's database (or the computer alone's) holds against what the clerk was
        told."""
        disse = self.disse if nome == "servidor" else self.disse_sozinho

        def banco(sql):
            return self.banco(sql, nome)

        numeros = [int(n) for n in banco(
            "SELECT numero FROM vendas ORDER BY numero").split() if n]
        saidas = int(banco("SELECT count(*) FROM estoque_movimentos WHERE origem = 'venda'")
                     or -1)
        recebimentos = int(banco(
            "SELECT count(*) FROM recebimentos WHERE venda_id IS NOT NULL") or -1)
        # Each sale with its stock exits (its units) and its receipts (its total), and nothing of
        # a sale that is not there.
        tortas = banco(
            "SELECT group_concat(numero) FROM vendas v WHERE "
            "(SELECT coalesce(sum(qtd), 0) FROM venda_itens i WHERE i.venda_id = v.id) != "
            "(SELECT coalesce(sum(abs(qtd)), 0) FROM estoque_movimentos m "
            " WHERE m.origem = 'venda' AND m.origem_id = v.id) OR "
            "(SELECT coalesce(sum(valor), 0) FROM recebimentos r WHERE r.venda_id = v.id) "
            "!= v.total")
        orfas = banco(
            "SELECT (SELECT count(*) FROM estoque_movimentos WHERE origem = 'venda' AND "
            "origem_id NOT IN (SELECT id FROM vendas)) + (SELECT count(*) FROM recebimentos "
            "WHERE venda_id IS NOT NULL AND venda_id NOT IN (SELECT id FROM vendas))")
        ditas = [n for _, o, n in disse if o == "registrada" and n is not None]
        sem_numero = sum(1 for _, o, n in disse if o == "registrada" and n is None)
        verificar(all(numeros.count(n) == 1 for n in ditas) and len(set(ditas)) == len(ditas),
                  f"{titulo}: cada venda dita registrada está lá uma vez ({ditas} em {numeros})")
        verificar(len(numeros) == len(ditas) + sem_numero,
                  f"{titulo}: tantas vendas quantas o caixa ouviu registradas ({len(numeros)} no "
                  f"banco, {len(ditas)} ditas com número e {sem_numero} sem)")
        nao_conferidas = [t for t, o, _ in disse if o == "não conferida"]
        verificar(not nao_conferidas, f"{titulo}: nenhuma venda ficou sem conferir "
                  f"({nao_conferidas or 'nenhuma'})")
        unidades = int(banco("SELECT coalesce(sum(qtd), 0) FROM venda_itens") or -1)
        fisico = int(banco(
            f"SELECT fisico FROM estoque_saldos WHERE catalogo_id = "
            f"(SELECT id FROM catalogo WHERE codigo_barras = '{CODIGO}')") or -1)
        verificar(fisico == ESTOQUE - unidades,
                  f"{titulo}: o estoque é {ESTOQUE} menos as {unidades} unidades vendidas ({fisico})")
        # Each day's cash against that day's sales (a long run may pass midnight).
        caixa = banco(
            "SELECT coalesce(group_concat(d || ' ' || v, ', '), '') FROM (SELECT "
            "date(coalesce(pago_em, criado_em)) AS d, sum(valor) AS v FROM recebimentos WHERE "
            "venda_id IS NOT NULL GROUP BY d ORDER BY d)")
        vendido = banco(
            f"SELECT coalesce(group_concat(d || ' ' || v, ', '), '') FROM (SELECT "
            f"date(criado_em) AS d, count(*) * {PRECO} AS v FROM vendas GROUP BY d ORDER BY d)")
        verificar(caixa == vendido and len(numeros) * PRECO == sum(
                      int(dia.split()[1]) for dia in caixa.split(", ") if dia),
                  f"{titulo}: o caixa de cada dia recebeu as suas vendas de {PRECO} "
                  f"({caixa or 'nada'}; vendido: {vendido or 'nada'}; {len(numeros)} venda(s))")
        verificar(len(numeros) == len(set(numeros)) and tortas == "" and orfas == "0",
                  f"{titulo}: {len(numeros)} venda(s), cada uma com as suas saídas de estoque "
                  f"({saidas}) e os seus recebimentos ({recebimentos}) (diferentes: "
                  f"{tortas or 'nenhuma'}; sem venda: {orfas})")
        print(f"contagem {titulo}: vendas {len(numeros)}, saídas {saidas}, recebimentos "
              f"{recebimentos}, ditas registradas {len(ditas)}, ditas não registradas "
              f"{sum(1 for _, o, _ in disse if o == 'não registrada')}", flush=True)
        return len(numeros)

    def anotar(self, titulo, avisos):
        """What one sale told the clerk."""
        texto = json.dumps(avisos, ensure_ascii=False)
        print(f"disse {titulo}: {texto}", flush=True)
        for d in avisos["dialogos"]:
            if d.startswith("Venda nº ") and " concluída" in d:
                self.disse.append((titulo, "registrada", int(d.split()[2])))
                return "registrada"
            if d.startswith("Venda concluída"):
                self.disse.append((titulo, "registrada", None))
                return "registrada"
        return "duvidosa" if "Servidor indisponível" in texto else "erro"

    def anotar_pendentes(self, titulo, segundos=60, obrigatorio=True, nome="terminal"):
        """What "Pedidos sem resposta" tells about a doubtful sale (the sale numbers it names),
        photographed before the clerk presses "OK": each sale once, recorded (with its number) or
        not, or else counted as left unchecked. Answers the told numbers and how many were told not
        recorded; None when nothing was told."""
        caixa = getattr(self, nome)
        disse = self.disse_sozinho if nome == "sozinho" else self.disse
        texto = caixa.pendentes(segundos)
        print(f"pendentes {titulo}: {texto}", flush=True)
        self.fotos(titulo)
        if not texto:
            if obrigatorio:
                verificar(False, f"{titulo}: \"Pedidos sem resposta\" conta o que houve")
            return None
        caixa.clicar("OK", 10)
        numeros, nao = [], 0
        for parte in texto.split("A venda de ")[1:]:
            if "foi registrada (Venda nº " in parte:
                numero = int(parte.split("Venda nº ")[1].split(")")[0])
                disse.append((titulo, "registrada", numero))
                numeros.append(numero)
            elif NAO_REGISTRADA in parte:
                disse.append((titulo, "não registrada", None))
                nao += 1
            else:
                disse.append((titulo, "não conferida" if NAO_CONFERIDA in parte else
                              "não entendida", None))
                verificar(False, f"{titulo}: cada venda é dita registrada ou não ({parte!r})")
        return numeros, nao

    def parar(self):
        for nome in ("sozinho", "terminal", "servidor"):
            caixa = getattr(self, nome)
            if caixa and caixa.programa.processo.poll() is None:
                try:
                    os.kill(caixa.programa.processo.pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
                caixa.programa.encerrar()
        for t in self.telas.values():
            t.parar()
        self.computador.parar()


def descendentes(pid):
    filhos = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                with open(f"/proc/{p}/stat") as f:
                    filhos.setdefault(int(f.read().rsplit(")", 1)[1].split()[1]), []).append(int(p))
            except OSError:
                pass
    todos, fila = [], [pid]
    while fila:
        for f in filhos.get(fila.pop(), []):
            todos.append(f)
            fila.append(f)
    return todos


# The third process, on the terminal's computer: what a broken or hostile program sends the server.
def cabecalhos(terminal):
    return {"Content-Type": "application/json", "x-terminal": terminal, "x-nome": "INTRUSO",
            "x-versao": "1.0.0", "x-token": ""}


def pedir(corpo, terminal="f00dfeedf00dfeed", prazo=60):
    """The status, the start of the body and the seconds it took."""
    c = http.client.HTTPConnection(IP_SERVIDOR, PORTA, timeout=prazo)
    inicio = time.monotonic()
    try:
        c.request("POST", "/api/chamar", body=corpo, headers=cabecalhos(terminal))
        r = c.getresponse()
        return r.status, r.read()[:300].decode(errors="replace"), time.monotonic() - inicio
    except OSError as e:
        return None, str(e), time.monotonic() - inicio
    finally:
        c.close()


def hostil(caso):
    if caso == "aninhado":
        n = 100_000
        r = [pedir(b'{"cmd":"ping","args":' + b"[" * n + b"]" * n + b"}")]
    elif caso == "largos":
        corpo = b"[" + b"[]," * ((2 * 1024 * 1024 - 16) // 3) + b"[]]"  # just under 2 MiB
        resultados = []
        fios = [threading.Thread(target=lambda: resultados.append(pedir(corpo)))
                for _ in range(8)]
        for f in fios:
            f.start()
        for f in fios:
            f.join()
        r = resultados
    elif caso == "senhas":
        r = []
        for i in range(200):
            corpo = json.dumps({"cmd": "auth_entrar", "args": {"login": f"nome{i:03d}",
                                                               "senha": "errada"}}).encode()
            r.append(pedir(corpo, terminal=f"{i:016x}"))
    elif caso == "lentos":
        def lento(n):
            s = socket.create_connection((IP_SERVIDOR, PORTA), timeout=30)
            corpo = json.dumps({"cmd": "ping", "args": {}}).encode()
            pedido = (f"POST /api/chamar HTTP/1.1\r\nHost: {IP_SERVIDOR}\r\n"
                      f"Content-Type: application/json\r\nx-terminal: {n:016x}\r\n"
                      f"Content-Length: {len(corpo) + 4000}\r\n\r\n").encode() + corpo
            inicio = time.monotonic()
            # Cut by the server: an answer or the connection closed while it still sends; "não
            # cortado" when it sent for 12 s (or all of it) untouched.
            resposta = "não cortado"
            s.setblocking(False)
            try:
                for b in range(0, len(pedido) + 4000, 1 if n % 2 else 50):
                    s.sendall((pedido + b" " * 4000)[b:b + (1 if n % 2 else 50)])
                    time.sleep(0.1)
                    try:
                        chegou = s.recv(300)
                    except BlockingIOError:
                        chegou = None
                    if chegou is not None:
                        resposta = chegou.decode(errors="replace") or "fechada pelo servidor"
                        break
                    if time.monotonic() - inicio > 12:
                        break
            except OSError as e:
                resposta = f"fechada pelo servidor ({e})"
            s.close()
            return (None, resposta, time.monotonic() - inicio)

        r = []
        fios = [threading.Thread(target=lambda n=n: r.append(lento(n))) for n in range(6)]
        for f in fios:
            f.start()
        for f in fios:
            f.join()
    print(json.dumps(r, ensure_ascii=False))


def julgar_hostil(caso, resultados):
    """Each hostile request answered as the server must, in time."""
    resumo = {}
    for status, texto, _ in resultados:
        chave = f"{status} {texto[:120]}"
        resumo[chave] = resumo.get(chave, 0) + 1
    lento = max((seg for _, _, seg in resultados), default=0)
    print(f"terceiro {caso}: {json.dumps(resumo, ensure_ascii=False)}; o mais lento {lento:.1f} s",
          flush=True)
    if caso == "aninhado":
        certo = all(st == 400 and "JSON aninhado em mais de 64 níveis" in tx and seg < 5
                    for st, tx, seg in resultados)
        verificar(certo and resultados, "aninhado: recusado com 400 \"JSON aninhado…\" em menos de 5 s")
    elif caso == "largos":
        verificar(len(resultados) == 8 and all(st == 413 and seg < 15 for st, _, seg in resultados),
                  "largos: cada corpo recusado com 413 em menos de 15 s")
    elif caso == "senhas":
        recusados = all(st == 200 and tx.startswith('{"ok":null,"erro":"') and seg < 30
                        for st, tx, seg in resultados)
        contidos = sum(1 for _, tx, _ in resultados if "Aguarde" in tx)
        verificar(len(resultados) == 200 and recusados and contidos >= 100,
                  f"senhas: as 200 recusadas em menos de 30 s, {contidos} contidas na origem")
    elif caso == "lentos":
        cortados = all(tx != "não cortado" and not tx.startswith("HTTP/1.1 200") and seg < 12
                       for _, tx, seg in resultados)
        verificar(len(resultados) == 6 and cortados,
                  "lentos: cada remetente lento cortado pelo servidor antes de 12 s")

# The random case: the clerk sells in a loop while either program is killed at random moments.
MINUTOS_ALEATORIO = "ZANTU_ALEATORIO_MINUTOS"
SEMENTE_ALEATORIO = "ZANTU_ALEATORIO_SEMENTE"
# What may befall a press of "Finalizar venda" (or the moments between two), and how often.
ACASOS = {
    "nada": 3,
    "terminal logo após o clique": 4,  # 0–1,000 ms after the press
    "terminal com a venda a caminho": 1,  # the server frozen, the terminal killed, resumed
    "terminal entre vendas": 1,  # the cart filled, nothing sent
    "servidor logo após o clique": 2,  # 0–200 ms after the press
    "servidor parado e morto": 1,  # frozen during the sale, killed while frozen
    "servidor entre vendas": 1,
}


PRECO_TEXTO = f"{PRECO // 100},{PRECO % 100:02d}"
# The barcode reader reads the product's code into the search field.
LER_CODIGO = f"""
const i = document.querySelector('input[placeholder^="Código de barras"]');
Z.escrever(i, {json.dumps(CODIGO)});
i.dispatchEvent(new KeyboardEvent('keydown', {{key: 'Enter', bubbles: true}}));
return true;
"""
# One unit in the cart, paid in full, "Finalizar venda" on: what the clerk checks before he presses.
CARRINHO_PRONTO = f"""
const t = document.querySelector('.total-pdv');
const b = Z.botao('Finalizar venda');
return !!t && t.innerText.trim().endsWith({json.dumps(PRECO_TEXTO)}) && !!b && !b.disabled
  && document.querySelectorAll('.pdv-pagamentos li').length === 1;
"""
# The cart as the clerk sees it: its total, its payments, and whether it can be finished.
CARRINHO = """
const t = document.querySelector('.total-pdv');
if (!t) return null;
const b = Z.botao('Finalizar venda');
return {total: t.innerText.replace(/\\s+/g, ' ').trim(), lancar: !!Z.botao('Lançar pagamento'),
        pagamentos: document.querySelectorAll('.pdv-pagamentos li').length,
        pronta: !!b && !b.disabled};
"""


def matar_ja(l, nome, antes=None):
    """kill -9 of the program `nome` right after `antes` (what the clerk reads at that moment):
    the engine's processes are found first, so nothing but the kill follows the reading. Answers
    what `antes` answered; a sanitizer's report in the run's output is a failure."""
    p = getattr(l, nome).programa
    filhos = descendentes(p.processo.pid)
    visto = None
    if antes:
        try:
            visto = antes()
        except (OSError, RuntimeError) as e:
            print(f"a página do {nome} não respondeu antes do kill: {e}", flush=True)
    p.processo.kill()
    for pid in filhos:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    p.processo.wait(30)
    p.saida.close()
    with open(p.stderr, errors="replace") as f:
        texto = f.read()
    if "AddressSanitizer" in texto or "runtime error" in texto:
        verificar(False, f"o {nome} morto não deixou erros dos sanitizadores ({p.stderr})")
    return visto


class Olhar:
    """The clerk after pressing "Finalizar venda", as a person at the counter: he looks at the
    screen every half second and acts only on what he read. Once a look reads the sale's number he
    closes its dialog ("Nova venda"): from then on he has seen it. A look runs whole or not at all
    before a kill (`parar`), so what he read and did when the power went is known exactly."""

    def __init__(self, caixa):
        self.caixa = caixa
        self.vez = threading.Lock()
        self.fim = False
        self.lido = None  # the number he read
        self.agiu = False  # he acted after reading it
        self.olhadas = 0
        self.fio = threading.Thread(target=self.olhar, daemon=True)
        self.fio.start()

    def olhar(self):
        while True:
            time.sleep(OLHAR_S)
            with self.vez:
                if self.fim:
                    return
                try:
                    self.olhadas += 1
                    tela = venda_na_tela(self.caixa.avisos())
                    if tela and tela[0] == "numero" and not self.agiu:
                        self.lido = tela[1]
                        self.agiu = bool(self.caixa.js("return Z.clicar('Nova venda');"))
                except (OSError, RuntimeError):
                    return

    def parar(self):
        """No look after this one: answers (the number read, whether he acted after it)."""
        with self.vez:
            self.fim = True
            return self.lido, self.agiu


def venda_na_tela(avisos):
    """What the sale's dialog tells: ("numero", N), ("sem numero", None) or None."""
    for d in avisos["dialogos"]:
        if d.startswith("Venda nº ") and (" concluída" in d or " já registrada" in d):
            return "numero", int(d.split()[2])
        if d.startswith("Venda concluída"):
            return "sem numero", None
    return None


def morto_apos_o_clique(l, nome, titulo, atraso):
    """One press of "Finalizar venda" on the computer `nome` ("terminal", or "sozinho" working
    alone), the cart checked ready before it, the clerk looking and acting as he does (`Olhar`),
    and that program killed -9 `atraso` seconds after the press, started again, the clerk logged in:
    every sale recorded meanwhile is told with its number after the restart, unless the clerk had
    acted after reading it before the kill (then telling it again is counted once)."""
    banco = "servidor" if nome == "terminal" else nome
    disse = l.disse if nome == "terminal" else l.disse_sozinho

    def gravadas():
        return {int(n) for n in l.banco("SELECT numero FROM vendas", banco).split() if n}

    c = getattr(l, nome)
    antes = gravadas()
    pronto = c.carrinho() and bool(c.js(CARRINHO_PRONTO))
    if not verificar(pronto, f"{titulo}: o carrinho está pronto antes de \"Finalizar venda\""):
        return
    c.js("Z.clicar('Finalizar venda'); return true;")
    olhar = Olhar(c)
    time.sleep(atraso)
    lido, agiu = matar_ja(l, nome, olhar.parar)
    t = l.abrir(nome)
    verificar(t.entrar(), f"{titulo}: o {nome} reaberto mostra o login")
    novas = gravadas() - antes
    # Nothing left to tell: a short look (a sale seen may be told again).
    a_dizer = novas - ({lido} if agiu else set())
    contado = l.anotar_pendentes(titulo, 45 if a_dizer else 5, obrigatorio=False, nome=nome)
    numeros = set(contado[0]) if contado else set()
    if agiu and lido in numeros:
        print(f"observação: {titulo}: Venda nº {lido} vista e contada de novo", flush=True)
    elif agiu:
        disse.append((titulo, "registrada", lido))
    visto = (f"Venda nº {lido} lida, o caixa agiu depois" if agiu else
             f"Venda nº {lido} lida, o caixa não agiu depois" if lido else "nada lido")
    verificar(a_dizer <= numeros and numeros <= novas,
              f"{titulo}: cada venda gravada é dita com o número depois do reinício, a não ser a "
              f"que o caixa leu e depois agiu (gravadas {sorted(novas)}, ditas {sorted(numeros)}; "
              f"{visto}; {olhar.olhadas} olhada(s))")
    verificar(t.ao_balcao(), f"{titulo}: o caixa volta à Venda balcão")


def pendentes_no_arquivo(l):
    """How many writes the terminal's pending file holds (None when it cannot be read): only how
    long the clerk waits for "Pedidos sem resposta" after the restart, never what is judged."""
    caminho = os.path.join(l.pasta("terminal"), "dados", "Zantu OS", "pedidos_pendentes.json")
    try:
        with open(caminho) as f:
            return len(json.load(f))
    except FileNotFoundError:
        return 0
    except (OSError, ValueError):
        return None


class Aleatorio:
    """The clerk at the terminal's counter, selling one unit a sale, while the tool kills -9 the
    server or the terminal at random moments (seeded: `ZANTU_ALEATORIO_SEMENTE` plays a run
    again; `ZANTU_ALEATORIO_MINUTOS`, 20 by default, its length). He behaves as a clerk: a sale
    he was told recorded ("Venda nº N concluída", or in "Pedidos sem resposta") is not rung
    again; one told "não foi registrada", or not told anything after a restart, is; a sale whose
    answer did not come (the server gone) is pressed again on the same cart once the server is
    back."""

    def __init__(self, l):
        self.l = l
        semente = os.environ.get(SEMENTE_ALEATORIO) or str(int.from_bytes(os.urandom(4), "big"))
        self.semente = int(semente)
        self.acaso = random.Random(self.semente)
        self.minutos = float(os.environ.get(MINUTOS_ALEATORIO) or "20")
        self.contagem = {"ações": 0, "kills do terminal": 0, "kills do servidor": 0,
                         "nada dito depois do reinício": 0, "vistas e contadas de novo": 0}
        self.por_acaso = {a: 0 for a in ACASOS}
        self.cheio = False  # the cart on screen holds the sale (after an answer that did not come)
        self.sem_resposta = 0  # presses of that cart left without an answer

    @property
    def c(self):
        return self.l.terminal

    def dito(self, titulo, numero):
        self.l.disse.append((titulo, "registrada", numero))

    def ler_pendentes(self, titulo, segundos):
        """"Pedidos sem resposta" when it shows within `segundos`: counted (each sale once,
        recorded or not); answers (numbers told recorded, how many told not recorded) or None."""
        if not self.c.pendentes(segundos):
            return None
        return self.l.anotar_pendentes(titulo, 5, obrigatorio=False)

    def no_balcao(self, titulo):
        """After a restart: the clerk logs in and goes back to the counter."""
        for vez in range(3):
            if self.c.login_pedido():
                self.c.entrar()
            if self.c.ao_balcao(30):
                return True
            print(f"{titulo}: o balcão não abriu ({vez + 1}): "
                  f"{json.dumps(self.c.avisos(), ensure_ascii=False)}", flush=True)
        self.l.fotos(f"{titulo}: o balcão não abriu")
        return verificar(False, f"{titulo}: o caixa volta à Venda balcão")

    def matar(self, nome, antes=None):
        self.contagem[f"kills do {nome}"] += 1
        return matar_ja(self.l, nome, antes)

    def servidor_de_novo(self):
        self.l.abrir("servidor")

    def carrinho(self):
        """One unit in the cart, paid in full, as the clerk checks it before he presses: the code
        read (again only when the cart stays empty), the payment launched once, a cart with more
        cleared; a login asked over the screen is given."""
        c = self.c
        lido = 0.0
        limite = time.monotonic() + 90
        while time.monotonic() < limite:
            if c.login_pedido():
                c.entrar()
                esperar(lambda: not c.login_pedido(), 20)
                continue
            e = c.js(CARRINHO)
            if e is None:
                c.ao_balcao(30)
                continue
            if e["pronta"] and e["total"].endswith(PRECO_TEXTO) and e["pagamentos"] == 1:
                return True
            if e["pagamentos"] > 1 or not e["total"].endswith(("0,00", PRECO_TEXTO)):
                print(f"o caixa limpa um carrinho errado: {e}", flush=True)
                c.js("Z.clicar('Limpar'); return true;")
                lido = 0.0
            elif e["total"].endswith("0,00"):
                if time.monotonic() - lido > 5:
                    c.js(LER_CODIGO)
                    lido = time.monotonic()
            elif e["lancar"]:
                c.js("Z.clicar('Lançar pagamento'); return true;")
                time.sleep(0.5)
            time.sleep(0.2)
        return False

    def pronto(self):
        """As the clerk waits to press "Finalizar venda": the screen uncovered, the button on."""
        return bool(esperar(lambda: not self.c.indisponivel() and self.c.js(
            "const b = Z.botao('Finalizar venda'); return !!b && !b.disabled;"), 60))

    def terminal_de_novo(self, titulo, visto=None):
        """The terminal started again after its end, the clerk logs in: what he is told of the
        sale he was ringing up. Answers whether it is settled (told recorded, or seen so before
        the kill); otherwise it is rung again."""
        no_arquivo = pendentes_no_arquivo(self.l)
        t = self.l.abrir("terminal")
        verificar(t.entrar(), f"{titulo}: o terminal reaberto mostra o login")
        # An entry left in the pending file must be told; with none, a short look.
        if no_arquivo == 0:
            contado = self.ler_pendentes(titulo, 4)
        else:
            contado = self.l.anotar_pendentes(titulo, 45)
        self.cheio = False
        self.sem_resposta = 0
        numeros = contado[0] if contado else []
        if visto and visto[0] == "numero":
            if visto[1] in numeros:
                # Drawn on screen but not yet said shown when the power went: told again, counted
                # once.
                self.contagem["vistas e contadas de novo"] += 1
                print(f"observação: {titulo}: Venda nº {visto[1]} vista e contada de novo",
                      flush=True)
            else:
                self.dito(titulo, visto[1])
            resolvida = True
        elif visto:  # "Venda concluída", its number not read yet
            if not numeros:
                self.dito(titulo, None)
            resolvida = True
        else:
            resolvida = bool(numeros)
        if not resolvida and not (contado and contado[1]):
            self.contagem["nada dito depois do reinício"] += 1
        self.no_balcao(titulo)
        return resolvida

    def desfecho(self, titulo, segundos=120):
        """After a press: waits for what the clerk is told, logging in when asked and counting
        "Pedidos sem resposta" when it comes. Answers ("numero", N), ("sem numero", None),
        ("erro", text) once the cart can be pressed again, or None."""
        c = self.c
        limite = time.monotonic() + segundos
        # The press's run starts: the previous error goes.
        esperar(lambda: c.js("const b = Z.botao('Finalizar venda'); return !b || b.disabled;")
                or not c.avisos()["erros"], 2, 0.05)
        while time.monotonic() < limite:
            a = c.avisos()
            if c.login_pedido():
                c.entrar()
                esperar(lambda: not c.login_pedido(), 20)
                continue
            if any(d.startswith("Pedidos sem resposta") for d in a["dialogos"]):
                self.ler_pendentes(titulo, 1)
                continue
            tela = venda_na_tela(a)
            if tela and tela[0] == "numero":
                return tela
            if tela:
                # Its number not read yet (or its reading failed): the reading runs again once the
                # server answers (after the login it asks for).
                def lido():
                    if c.login_pedido():
                        c.entrar()
                    return (venda_na_tela(c.avisos()) or ("",))[0] == "numero"

                esperar(lido, 60)
                return venda_na_tela(c.avisos()) or tela
            if a["erros"] and not c.indisponivel() and c.js(
                    "const b = Z.botao('Finalizar venda'); return !!b && !b.disabled;"):
                return "erro", " | ".join(a["erros"])
            time.sleep(OLHAR_S)
        return None

    def anotar_desfecho(self, titulo, d):
        """A press's outcome on screen: told recorded (the dialog closed, a new cart), or the same
        cart to press again."""
        print(f"disse {titulo}: {d}", flush=True)
        if d and d[0] in ("numero", "sem numero"):
            self.dito(titulo, d[1])
            self.c.fechar_dialogo()
            self.cheio = False
            self.sem_resposta = 0
            return
        self.cheio = True
        self.sem_resposta += 1
        texto = d[1] if d else ""
        # Refused as given up, or pressed again and again unanswered: the clerk clears the cart
        # and rings it again (the page asks about it and tells it).
        if not d or "Pedido recusado" in texto or self.sem_resposta >= 4:
            self.l.fotos(f"{titulo}: o caixa limpa o carrinho")
            verificar(self.c.clicar("Limpar", 30), f"{titulo}: o caixa limpa o carrinho")
            self.ler_pendentes(titulo, 30)
            self.cheio = False
            self.sem_resposta = 0

    def uma_acao(self, n, acaso):
        """One press of "Finalizar venda" (or a kill between two), with what befalls it."""
        l, c = self.l, self.c
        self.contagem["ações"] += 1
        self.por_acaso[acaso] += 1
        atraso = self.acaso.uniform(0, 1 if acaso.startswith("terminal") else 0.2)
        espera = self.acaso.uniform(0.3, 4)
        quando = (f", {atraso * 1000:.0f} ms" if "logo" in acaso else
                  f", {espera:.1f} s" if "caminho" in acaso or "parado" in acaso else "")
        titulo = f"ação {n} ({acaso}{quando})"
        if acaso == "servidor entre vendas":
            self.matar("servidor")
            self.servidor_de_novo()
            print(f"{titulo}: o servidor reaberto", flush=True)
            return
        if not self.cheio and not self.carrinho():
            l.fotos(f"{titulo}: o carrinho não ficou pronto")
            verificar(False, f"{titulo}: o carrinho fica pronto")
            return
        if acaso == "terminal entre vendas":
            self.matar("terminal")
            if not self.terminal_de_novo(titulo):
                print(f"{titulo}: nada dito, o caixa registra de novo", flush=True)
            return
        if not self.pronto():
            l.fotos(f"{titulo}: \"Finalizar venda\" não ficou clicável")
            verificar(False, f"{titulo}: \"Finalizar venda\" fica clicável")
            return
        clicar = "Z.clicar('Finalizar venda'); return true;"
        if acaso == "terminal logo após o clique":
            c.js(clicar)
            olhar = Olhar(c)
            time.sleep(atraso)
            lido, agiu = self.matar("terminal", olhar.parar)
            # Read and acted after: seen. Drawn, even read, but not acted after: not yet.
            visto = ("numero", lido) if agiu else None
            resolvida = self.terminal_de_novo(titulo, visto)
            print(f"{titulo}: {'dita' if resolvida else 'não dita, registrada de novo'}"
                  f" (lida antes: {lido}, {'agiu' if agiu else 'não agiu'} depois)", flush=True)
            return
        if acaso == "terminal com a venda a caminho":
            os.kill(l.servidor.programa.processo.pid, signal.SIGSTOP)
            c.js(clicar)
            time.sleep(espera)
            self.matar("terminal")
            os.kill(l.servidor.programa.processo.pid, signal.SIGCONT)
            resolvida = self.terminal_de_novo(titulo)
            print(f"{titulo}: {'dita' if resolvida else 'não dita, registrada de novo'}",
                  flush=True)
            return
        if acaso == "servidor logo após o clique":
            c.js(clicar)
            time.sleep(atraso)
            self.matar("servidor")
            self.servidor_de_novo()
        elif acaso == "servidor parado e morto":
            os.kill(l.servidor.programa.processo.pid, signal.SIGSTOP)
            c.js(clicar)
            time.sleep(espera)
            self.matar("servidor")
            self.servidor_de_novo()
        else:
            c.js(clicar)
        self.anotar_desfecho(titulo, self.desfecho(titulo))

    def estoque(self):
        return int(self.l.banco(
            f"SELECT fisico FROM estoque_saldos WHERE catalogo_id = "
            f"(SELECT id FROM catalogo WHERE codigo_barras = '{CODIGO}')") or 0)

    def vivos(self, titulo):
        """A program that died by itself is a failure; it is started again."""
        for nome in ("servidor", "terminal"):
            p = getattr(self.l, nome).programa
            if p.processo.poll() is not None:
                p.saida.close()
                verificar(False, f"{titulo}: o {nome} segue vivo (saiu com {p.processo.returncode};"
                          f" {p.stderr})")
                if nome == "terminal":
                    self.terminal_de_novo(titulo)
                else:
                    self.servidor_de_novo()

    def jogar(self):
        l = self.l
        print(f"aleatório: semente {self.semente} ({SEMENTE_ALEATORIO}={self.semente} joga de novo"
              f" a mesma sequência), {self.minutos:g} minuto(s)", flush=True)
        verificar(self.c.ao_balcao(), "aleatório: o caixa está na Venda balcão")
        inicio = time.monotonic()
        fim = inicio + self.minutos * 60
        antes = len(l.disse)
        n = 0
        # Past the end, the sale in doubt is pressed again, nothing befalling it, until told.
        while time.monotonic() < fim or self.cheio:
            n += 1
            if not self.cheio and self.estoque() < 5:
                print(f"aleatório: o estoque acabou ({self.estoque()}), o caixa para", flush=True)
                break
            acaso = "nada" if time.monotonic() >= fim else \
                self.acaso.choices(list(ACASOS), weights=list(ACASOS.values()))[0]
            try:
                self.uma_acao(n, acaso)
            except (OSError, RuntimeError) as e:
                # The page of a program that died under the tool's hand: seen to below.
                print(f"ação {n} ({acaso}): {e!r}", flush=True)
            self.vivos(f"ação {n}")
            if n > 5000:
                break
        self.ler_pendentes("aleatório, no fim", 5)
        l.fotos("aleatório, no fim")
        vendas = l.contar("aleatório")
        ditas = [m for _, o, m in l.disse[antes:] if o == "registrada"]
        numeros = [m for m in ditas if m is not None]
        nao = sum(1 for _, o, _ in l.disse[antes:] if o == "não registrada")
        print(f"aleatório: semente {self.semente}, {(time.monotonic() - inicio) / 60:.1f} min, "
              f"{json.dumps(self.contagem, ensure_ascii=False)}; os acasos "
              f"{json.dumps(self.por_acaso, ensure_ascii=False)}; {vendas} venda(s) no banco, "
              f"{len(ditas)} ditas registradas ({len(ditas) - len(numeros)} sem número), {nao} "
              f"ditas não registradas, cada uma dita uma vez: "
              f"{len(numeros) == len(set(numeros))}", flush=True)



def jogar(l, casos):
    l.semear_servidor()
    l.abrir("servidor")
    t = l.abrir("terminal")
    # A new shop's terminal, set up through its page.
    verificar(bool(t.ve("Bem-vindo ao Zantu OS", 90)), "o terminal novo pergunta o modo")
    t.js("document.querySelector('input[type=radio][value=terminal]').click(); return true;")
    t.clicar("Continuar")
    esperar(lambda: t.js("return !!Z.campo('Ou digite o endereço do servidor');"), 30)
    t.js(f"Z.preencher('Ou digite o endereço do servidor', {json.dumps(IP_SERVIDOR)});"
         "return true;")
    t.clicar("Conectar")
    verificar(t.entrar(), "o terminal conecta e mostra o login")
    verificar(l.terminal.ao_balcao(), "o caixa entra e abre a Venda balcão")
    l.fotos("o terminal no balcão")

    def vender(titulo, esperado="registrada", antes=None, carrinho=True):
        """A sale at the counter; `antes` runs once its cart is ready (every read of a terminal is
        the server's: the cart is filled before the server is made to fail). Without `carrinho`,
        the clerk presses "Finalizar venda" again on the cart as it is."""
        c = l.terminal
        if carrinho and not c.carrinho():
            verificar(False, f"{titulo}: o carrinho fica pronto")
        if antes:
            antes()
        avisos = c.finalizar()
        disse = l.anotar(titulo, avisos)
        l.fotos(titulo)
        if esperado:
            verificar(disse == esperado, f"{titulo}: dito {esperado} ({disse})")
        if disse == "registrada":
            c.fechar_dialogo()
        return disse

    def parar_servidor():
        os.kill(l.servidor.programa.processo.pid, signal.SIGSTOP)

    def retomar_servidor():
        os.kill(l.servidor.programa.processo.pid, signal.SIGCONT)

    if "vendas" in casos:
        for n in (1, 2):
            vender(f"venda {n}")
        l.contar("duas vendas")

    if "parado" in casos:
        # Frozen during a sale: it times out; once it is resumed the clerk clears the cart and the
        # page asks about it.
        vender("o servidor parado durante a venda", "duvidosa", parar_servidor)
        retomar_servidor()
        sumiu = esperar(lambda: not l.terminal.indisponivel(), 30)
        l.fotos(f"o servidor retomado (aviso {'fechou' if sumiu else 'continua'})")
        verificar(l.terminal.clicar("Limpar", 20), "o caixa limpa o carrinho")
        l.anotar_pendentes("o carrinho limpo depois do servidor parado")
        l.contar("o servidor parado durante a venda")

    if "corrida" in casos:
        # "Limpar" while the sale is on its way (the server frozen): the page asks about it once
        # its call has ended. Resumed after the sale's deadline, the question tells it; resumed
        # before, the sale's own answer does (its dialog), or the question after it: told once.
        for rodada in range(1, 4):
            for depois_do_prazo in (True, False):
                titulo = (f"limpar com a venda a caminho, retomado {'depois' if depois_do_prazo else 'antes'}"
                          f" do prazo ({rodada})")
                antes = len(l.banco("SELECT id FROM vendas").split())
                pronto = l.terminal.carrinho() and bool(l.terminal.js(CARRINHO_PRONTO))
                verificar(pronto, f"{titulo}: o carrinho está pronto antes de \"Finalizar venda\"")
                parar_servidor()
                l.terminal.clicar("Finalizar venda", 10)
                time.sleep(2)
                verificar(l.terminal.clicar("Limpar", 10), f"{titulo}: o caixa limpa o carrinho")
                if depois_do_prazo:
                    verificar(bool(esperar(l.terminal.indisponivel, 60)),
                              f"{titulo}: \"Servidor indisponível\" depois do prazo")
                retomar_servidor()
                visto = esperar(lambda: next((d for d in l.terminal.avisos()["dialogos"]
                                              if d.startswith("Venda nº ")), None), 10)
                if visto:
                    numero = int(visto.split()[2])
                    l.disse.append((titulo, "registrada", numero))
                    print(f"disse {titulo}: {visto}", flush=True)
                    l.terminal.fechar_dialogo()
                contado = l.anotar_pendentes(titulo, 20 if visto else 60, obrigatorio=not visto)
                depois = len(l.banco("SELECT id FROM vendas").split())
                ditas = (1 if visto else 0) + (len(contado[0]) if contado else 0)
                verificar(ditas == depois - antes,
                          f"{titulo}: dita registrada {ditas} vez(es), {depois - antes} gravada(s)")
                l.contar(titulo)

    if "servidor-morto" in casos:
        # kill -9 of the server with a cart ready: "Finalizar venda" while it is down is told at
        # once and records nothing. Started again some seconds later, the terminal finds it by
        # itself ("Servidor indisponível" goes) and the same cart sells once, the login asked for
        # on the way.
        c = l.terminal
        verificar(c.carrinho(), "com o servidor morto: o carrinho fica pronto")
        antes = len(l.banco("SELECT id FROM vendas").split())
        l.matar("servidor")
        c.js("Z.clicar('Finalizar venda'); return true;")
        inicio = time.monotonic()
        dito = esperar(c.indisponivel, 10, 0.1)
        segundos = time.monotonic() - inicio
        print(f"disse com o servidor morto: {json.dumps(c.avisos(), ensure_ascii=False)}",
              flush=True)
        l.fotos("finalizar com o servidor morto")
        verificar(bool(dito) and segundos <= 5, "com o servidor morto: \"Servidor indisponível\" "
                  f"em até 5 s ({f'{segundos:.1f} s' if dito else 'não dito'})")
        # A server takes some seconds to come back (its computer restarted, the program opened):
        # longer than the terminal's first look for it.
        time.sleep(8)
        verificar(len(l.banco("SELECT id FROM vendas").split()) == antes,
                  "com o servidor morto: nada gravado")
        l.abrir("servidor")
        aberto = time.monotonic()
        sumiu = esperar(lambda: not c.indisponivel(), 30)
        volta = time.monotonic() - aberto
        verificar(bool(sumiu) and volta <= 15, "o servidor reaberto: \"Servidor indisponível\" "
                  f"sai sozinho em até 15 s ({f'{volta:.1f} s' if sumiu else 'não saiu'})")
        disse = vender("depois do kill -9 do servidor", carrinho=False)
        tempo = "sem resposta" if c.segundos is None else f"{c.segundos:.1f} s"
        verificar(disse == "registrada" and c.segundos is not None and c.segundos <= 15,
                  "depois do kill -9 do servidor: a venda dita registrada em até 15 s, com o novo "
                  f"login ({disse}, {tempo})")
        l.contar("o servidor morto e reaberto")

    if "parado-morto" in casos:
        # Frozen during a sale, killed while frozen, started again: "Limpar" at once.
        vender("o servidor parado e depois morto", "duvidosa", parar_servidor)
        l.matar("servidor")
        l.abrir("servidor")
        aberto = time.monotonic()
        verificar(l.terminal.clicar("Limpar", 60),
                  "o caixa limpa o carrinho logo que o servidor volta")
        print(f"medida: \"Limpar\" clicável {time.monotonic() - aberto:.1f} s depois de a página do "
              "servidor reaberto abrir", flush=True)
        l.fotos("limpar logo depois do servidor reaberto")
        # The server started again knows no session: the login is asked for over the screen.
        if verificar(bool(esperar(l.terminal.login_pedido, 60)),
                     "o login é pedido sobre a tela depois do servidor reaberto"):
            l.fotos("o novo login pedido")
            l.terminal.entrar()
        l.anotar_pendentes("limpar depois do servidor reaberto")
        l.contar("o servidor morto parado")

    if "terminal-morto" in casos:
        # kill -9 of the terminal during a sale (the server frozen, so that it is on its way).
        l.terminal.carrinho()
        parar_servidor()
        l.terminal.clicar("Finalizar venda", 10)
        time.sleep(3)
        l.fotos("a venda a caminho")
        l.matar("terminal")
        retomar_servidor()
        esperar(lambda: False, 3)
        t = l.abrir("terminal")
        verificar(t.entrar(), "o terminal reaberto mostra o login")
        l.anotar_pendentes("o terminal morto no meio da venda")
        verificar(t.ao_balcao(), "o caixa volta à Venda balcão")
        l.contar("o terminal morto no meio da venda")

    if "apos-o-clique" in casos:
        # The terminal killed right after "Finalizar venda" (a power cut), around the moment its
        # answer comes.
        for atraso in (0, 30, 60, 100, 200):
            morto_apos_o_clique(l, "terminal", f"apos-o-clique: o terminal morto {atraso} ms "
                                "depois de \"Finalizar venda\"", atraso / 1000)
        l.contar("apos-o-clique")

    if "a-cada-50-ms" in casos:
        # The same from the press to a second after it, every 50 ms: the answer, its drawing, the
        # clerk's look and his click all fall inside.
        for atraso in range(0, 1001, 50):
            morto_apos_o_clique(l, "terminal", f"a-cada-50-ms: o terminal morto {atraso} ms "
                                "depois de \"Finalizar venda\"", atraso / 1000)
        l.contar("a-cada-50-ms")

    if "sozinho-a-cada-50-ms" in casos:
        # The program working alone (its own database, its own road for a write with its key).
        l.semear_servidor("sozinho", "local")
        so = l.abrir("sozinho")
        verificar(so.entrar() and so.ao_balcao(), "o computador sozinho abre a Venda balcão")
        for atraso in range(0, 1001, 50):
            morto_apos_o_clique(l, "sozinho", f"sozinho-a-cada-50-ms: o programa sozinho morto "
                                f"{atraso} ms depois de \"Finalizar venda\"", atraso / 1000)
        l.contar("sozinho-a-cada-50-ms", "sozinho")
        l.matar("sozinho")

    if "sem-endereco" in casos:
        # The server's address removed from the link, which stays up; then put back.
        def endereco(acao):
            subprocess.run(["nsenter", f"--net={l.computador.caminho}", "ip", "addr", acao,
                            f"{IP_SERVIDOR}/24", "dev", "cabo-srv"], check=True)

        antes = len(l.banco("SELECT id FROM vendas").split())
        vender("sem o endereço do servidor", None, lambda: endereco("del"))
        texto = json.dumps(l.terminal.avisos(), ensure_ascii=False)
        segundos = l.terminal.segundos
        verificar("não foi encontrado na rede" in texto and segundos is not None and segundos <= 5,
                  f"sem o endereço do servidor: \"não foi encontrado na rede\" em até 5 s "
                  f"({'não dito' if segundos is None else f'{segundos:.1f} s'})")
        endereco("add")
        esperar(lambda: not l.terminal.indisponivel(), 30)
        verificar(len(l.banco("SELECT id FROM vendas").split()) == antes,
                  "sem o endereço do servidor: nada gravado")
        vender("de novo, com o endereço de volta", carrinho=False)
        l.contar("o endereço do servidor removido e devolvido")

    if "hostis" in casos:
        # The third process, while the clerk sells.
        for caso in ("aninhado", "largos", "senhas", "lentos"):
            terceiro = subprocess.Popen(
                [sys.executable, os.path.abspath(__file__), "--hostil", caso],
                stdout=subprocess.PIPE, text=True)
            vender(f"vendendo durante {caso}")
            saida, _ = terceiro.communicate(timeout=240)
            fim_terceiro = time.monotonic()
            try:
                resultados = json.loads(saida.strip().splitlines()[-1])
            except (ValueError, IndexError):
                resultados = []
            julgar_hostil(caso, resultados)
            l.servidor_vivo(f"depois de {caso}")
            l.contar(f"depois de {caso}")
            if caso == "senhas":
                # The clerk, on the same computer as the wrong logins, leaves and logs in again.
                # The server holds back the logins of an address past 20 wrong ones for 30 s,
                # and says so ("Aguarde N segundos"): the clerk waits as told and is let in at
                # once after it, his right password held behind nothing.
                l.terminal.clicar("Sair", 10)
                entrou, esperas, vez = None, [], 0
                for vez in range(3):
                    l.terminal.entrar()
                    clicado = time.monotonic()

                    def entrou_ou_recusado():
                        if l.terminal.js(
                                "return [...document.querySelectorAll('nav button, nav a')]"
                                ".some((b) => b.textContent.trim().endsWith('Venda balcão'));"):
                            return "dentro"
                        # The answer to this try: its call over, "Entrar" pressable again.
                        if time.monotonic() - clicado < 0.5 or not l.terminal.js(
                                "const b = Z.botao('Entrar'); return !!b && !b.disabled;"):
                            return None
                        return l.terminal.avisos()["erros"]

                    resposta = esperar(entrou_ou_recusado, 15, 0.1)
                    segundos = time.monotonic() - clicado
                    if resposta == "dentro":
                        entrou = segundos
                        l.terminal.ao_balcao(15)
                        break
                    print(f"disse ao entrar depois das senhas erradas ({vez + 1}, "
                          f"{segundos:.1f} s, {clicado - fim_terceiro:.1f} s depois do fim delas): "
                          f"{json.dumps(l.terminal.avisos(), ensure_ascii=False)}", flush=True)
                    l.fotos("o login do caixa depois das senhas erradas")
                    texto = " ".join(resposta or [])
                    if "Aguarde " not in texto or " segundo" not in texto:
                        break
                    espera = int(texto.split("Aguarde ")[1].split()[0])
                    esperas.append(espera)
                    if espera > 30:
                        break
                    time.sleep(espera + 1)
                verificar(entrou is not None and entrou <= 5 and all(e <= 30 for e in esperas),
                          "o caixa entra de novo depois das senhas erradas em até 5 s, depois de "
                          "esperar o que lhe foi dito, até 30 s "
                          f"({'não entrou' if entrou is None else f'{entrou:.1f} s'}; "
                          f"esperas ditas: {esperas or 'nenhuma'}) "
                          f"({vez + 1}ª tentativa)")

    if "aleatorio" in casos:
        Aleatorio(l).jogar()

    # A sale told recorded without its number (its reading failed) is counted, not named.
    numeros = sorted(int(n) for n in l.banco("SELECT numero FROM vendas").split())
    ditas = sorted(n for _, o, n in l.disse if o == "registrada" and n is not None)
    sem_numero = sum(1 for _, o, n in l.disse if o == "registrada" and n is None)
    verificar(set(ditas) <= set(numeros) and len(numeros) == len(ditas) + sem_numero,
              f"no fim, as vendas do banco são as ditas registradas ({numeros}, ditas {ditas} e "
              f"{sem_numero} sem número)")
    l.servidor_vivo("no fim")


def main(programa, saida, casos):
    desconhecidos = [c for c in casos if c not in CASOS]
    if desconhecidos:
        print(f"casos desconhecidos: {desconhecidos}; os casos: {' '.join(CASOS)}")
        return 2
    os.makedirs(saida, exist_ok=True)
    base = tempfile.mkdtemp(prefix="zantu-rede-real-")
    l = Loja(programa, saida, base)
    try:
        jogar(l, casos or CASOS)
    finally:
        l.parar()
        shutil.rmtree(base, ignore_errors=True)
    print(f"falhas: {len(falhas)}", flush=True)
    return 1 if falhas else 0


if __name__ == "__main__":
    if sys.argv[1] == "--hostil":
        hostil(sys.argv[2])
    elif os.environ.get(NO_NAMESPACE) == "1":
        sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
    else:
        sys.exit(dentro_de_um_namespace(sys.argv[1], sys.argv[2], sys.argv[3:]))
