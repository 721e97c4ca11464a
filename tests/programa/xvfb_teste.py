#!/usr/bin/env python3
"""The real program under a bare X server (no notification area): it starts on a fresh data folder,
shows its window "Zantu OS", draws its page, and calls made from the page through the web channel
come back. The page is reached over the DevTools protocol on loopback. Leaves a screenshot of the
screen in the output folder. Then, under a window manager (openbox) as on a desktop, a clerk types
a new product with a category suggested from those in use, clicks the price and types it, with the
X server's own mouse and keys: the price typed is the price saved. And one program per data folder:
a second start shows the first one's window and ends (one from the session's start leaves it
hidden); after a kill -9 the folder opens again; a start while the first is still ending (a
terminal waiting for its frozen server) waits and opens only once the first has gone. A watcher of
the processes' open files checks that no two ever had the folder's database open at once. Last, on
X servers of laptop and desktop sizes with a panel (tint2): the window opens inside the area the
panel leaves, and a clerk reaches every button of a new order, of its detail and "Sair" with the
mouse (screenshots zantu-os-tela-<size>-*.png).

usage: xvfb-run -a xvfb_teste.py [--ponte] <zantu-os> <output folder>
--ponte: only the bridge's figure (a 1 MB answer), for the benchmarks of an optimised program.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
from apoio import Cores
from apoio import Programa as ProgramaBase
from apoio import Ponte
from apoio import janela as janela_visivel
from apoio import (clicar_em, digitar, esperar, falhas, foto, gerenciador_de_janelas, hexa,
                   janela_ativa, janelas, medida, porta_livre, teclas, verificar)
from dia import Dia

SO_PONTE = sys.argv[1:2] == ["--ponte"]
PROGRAMA, SAIDA = sys.argv[1 + SO_PONTE], sys.argv[2 + SO_PONTE]
# The bridge harness is built beside the program.
HARNESS = os.path.join(os.path.dirname(PROGRAMA), "zantu-ponte")


# The page's side of the bridge, as the page's own transport works it: a second client on the
# channel (the page's own stops hearing it, which these tests do not need).
PONTE_JS = r"""
const abrirPonte = async () => {
  if (!window.QWebChannel) {
    await new Promise((ok, falha) => {
      const s = document.createElement('script');
      s.src = '/qwebchannel.js';
      s.onload = ok;
      s.onerror = () => falha('qwebchannel.js não carregou');
      document.head.appendChild(s);
    });
  }
  return new Promise((ok) => new QWebChannel(qt.webChannelTransport, (c) => ok(c.objects.ponte)));
};
"""

# Calls one after another, so that each sees what the one before did; answers by position.
CANAL = r"""
(async () => {
""" + PONTE_JS + r"""
  const chamadas = %s;
  const ponte = await abrirPonte();
  return await new Promise((ok, falha) => {
    const limite = setTimeout(() => falha('o canal não respondeu'), 20000);
    const respostas = {};
    let i = 0;
    const proxima = () => {
      if (i === chamadas.length) {
        clearTimeout(limite);
        return ok(respostas);
      }
      const [nome, args] = chamadas[i];
      ponte.invocar(String(i++), nome, args);
    };
    ponte.concluido.connect((id, sucesso, json) => {
      if (id !== String(i - 1)) return;
      respostas[id] = [sucesso, JSON.parse(json)];
      proxima();
    });
    proxima();
  });
})()
"""

# A 1 MB answer (a company whose logo is a 1 MB data URL), twenty times in a row: from the call of
# `invocar` to the value in the page's hands.
MEDIR_PONTE = r"""
(async () => {
""" + PONTE_JS + r"""
  const ponte = await abrirPonte();
  return await new Promise((ok, falha) => {
    const args = JSON.stringify({cmd: 'empresa_obter', args: {}});
    const tempos = [];
    let inicio = 0;
    const vez = () => {
      inicio = performance.now();
      ponte.invocar('medida-' + tempos.length, 'chamar', args);
    };
    ponte.concluido.connect((id, sucesso, json) => {
      if (id !== 'medida-' + tempos.length) return;
      const valor = JSON.parse(json);
      tempos.push(performance.now() - inicio);
      if (!sucesso) return falha(valor);
      if (tempos.length < 20) return vez();
      ok({tempos, tamanho: json.length, logo: valor.logo.length});
    });
    vez();
  });
})()
"""

# The page has loaded and drawn its entry screen, which it does once its own channel has answered.
DESENHADA = "document.readyState === 'complete' && !!document.querySelector('.entrada')"

# The entry screen's dark colours and the light ones of the pages behind it: a flash is a light
# pixel where the entry screen will be, before the page has drawn it.
PONTOS_FUNDO = [(20, 20), (1220, 20), (20, 780), (1220, 780)]


def clara(cor):
    return max(cor) > 0xB0


def Programa(base, nome, *argumentos):
    return ProgramaBase(PROGRAMA, SAIDA, base, nome, *argumentos)


def janela():
    return subprocess.run(["xwininfo", "-name", "Zantu OS"], capture_output=True,
                          text=True).stdout


def primeira_execucao(base):
    cores = Cores(PONTOS_FUNDO)
    cores.start()
    programa = Programa(base, "local")
    try:
        dt = programa.pagina()
        verificar(dt is not None, "a página zantu://app/ abriu")
        if not dt:
            cores.terminar()
            return
        desenhada = esperar(lambda: dt.avaliar(DESENHADA), 30)
        verificar(bool(desenhada), "a página está desenhada")
        time.sleep(0.5)
        mudancas = cores.terminar()
        for ponto, lista in mudancas.items():
            print(f"  cores em {ponto}: " + " → ".join(f"{hexa(c)} ({t:.2f} s)" for t, c in lista))
        verificar(not any(clara(c) for lista in mudancas.values() for _, c in lista),
                  "da primeira imagem da janela até a tela de entrada, nada claro pisca")
        verificar(dt.avaliar("document.title") == "Zantu OS", "o título da página é Zantu OS")
        verificar(dt.avaliar("navigator.language") == "pt-BR",
                  "a página fala português do Brasil em qualquer sistema")

        info = esperar(janela, 20) or ""
        verificar("Width: 1240" in info and "Height: 800" in info,
                  "a janela \"Zantu OS\" aparece com 1240 × 800, sem área de notificação")
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", os.path.join(SAIDA, "zantu-os-xvfb.png")])

        chamadas = [
            ["chamar", json.dumps({"cmd": "ping", "args": {}})],
            ["chamar", json.dumps({"cmd": "sistema_estado", "args": {}})],
            ["chamar", '{"cmd": "os_obter", "args": {"id": 1, "id": 2}}'],
            ["nada", "{}"],
            ["rede_local", "{}"],
            ["plugin_autostart_ligar", "{}"],
            ["plugin_autostart_estado", "{}"],
            ["plugin_abrir_link", json.dumps({"url": "file:///etc/hostname"})],
            ["chamar", json.dumps({"cmd": "sistema_definir_modo", "args": {"modo": "servidor"}})],
        ]
        r = dt.avaliar(CANAL % json.dumps(chamadas))
        verificar(r["0"] == [True, True], "ping pelo canal responde true")
        verificar(r["1"][0] and r["1"][1]["admin_ok"] is False, "sistema_estado num banco novo")
        verificar(r["2"] == [False, "Parâmetro \"id\" inválido: chave \"id\" repetida"],
                  "uma chave repetida recusa só o seu argumento")
        verificar(r["3"] == [False, "Comando da ponte desconhecido: nada"],
                  "um comando desconhecido é recusado")
        verificar(r["4"][0] and r["4"][1]["porta"] == 7420, "rede_local responde")
        verificar(r["6"] == [True, True], "o início com a sessão fica ligado")
        entrada = os.path.join(base, "config", "autostart", "zantu-os.desktop")
        verificar(os.path.exists(entrada) and "--minimizado" in open(entrada).read(),
                  "a entrada de autostart abre o programa minimizado")
        verificar(r["7"][0] is False, "um link file: não é aberto")
        verificar(r["8"][0] is False and
                  r["8"][1].startswith("Não foi possível abrir a porta 7420 (outro programa usando?): "),
                  "escolher o modo servidor com a porta ocupada responde o erro do servidor")

        medir_ponte(dt)

        dt.avaliar("location.href = 'file:///etc/hostname'; 1")
        time.sleep(1)
        verificar(dt.avaliar("location.href").startswith("zantu://app/"),
                  "a página não sai do esquema do programa")
    finally:
        codigo, _ = programa.encerrar()
    verificar(codigo == 0, f"o programa termina em ordem com código 0 (obtido {codigo})")
    verificar(os.path.exists(os.path.join(base, "dados", "Zantu OS", "zevuruz.db")),
              "o banco fica na pasta de dados")
    pasta_backups = os.path.join(base, "dados", "Zantu OS", "backups")
    arquivos = os.listdir(pasta_backups) if os.path.isdir(pasta_backups) else []
    verificar(any(a.startswith("zevuruz-backup-") and a.endswith(".zip") for a in arquivos),
              "ao fechar, o programa faz o seu backup")


def medir_ponte(dt):
    logo = "data:image/png;base64," + "A" * 1_000_000
    r = dt.avaliar(CANAL % json.dumps([
        ["chamar", json.dumps({"cmd": "empresa_salvar", "args": {"e": {"nome_fantasia": "Loja",
                                                                        "logo": logo}}})]]))
    verificar(r["0"][0], "uma empresa com um logotipo de 1 MB é gravada")
    m = dt.avaliar(MEDIR_PONTE)
    tempos = sorted(m["tempos"])
    verificar(m["logo"] == len(logo), "a resposta de 1 MB chega inteira à página")
    medida(f"ponte: resposta de {m['tamanho'] / 1e6:.2f} MB de invocar ao valor na página: "
           f"mediana {tempos[len(tempos) // 2]:.1f} ms, menor {tempos[0]:.1f} ms, "
           f"maior {tempos[-1]:.1f} ms (20 vezes; meta < 30 ms)")


def so_ponte(base):
    programa = Programa(base, "ponte")
    try:
        dt = programa.pagina()
        # A second client that opens while the page's own is still opening can lose its
        # handshake to it: the measure waits for the entry screen.
        aberta = dt is not None and esperar(lambda: dt.avaliar(DESENHADA), 30)
        if verificar(bool(aberta), "a página zantu://app/ abriu"):
            medir_ponte(dt)
    finally:
        programa.encerrar()
        shutil.rmtree(base, ignore_errors=True)


# Now a server: a server that cannot start (its port is held) is reported on standard error and
# start-up goes on; with no notification area, "--minimizado" leaves the window minimised rather
# than hidden.
def servidor_minimizado(base):
    programa = Programa(base, "servidor", "--minimizado")
    try:
        dt = programa.pagina()
        verificar(dt is not None and
                  esperar(lambda: dt.avaliar("document.title") == "Zantu OS", 30),
                  "o servidor abre a página mesmo sem o seu servidor de rede")
        info = esperar(janela, 20) or ""
        verificar("Zantu OS" in info, "a janela existe, minimizada")
    finally:
        codigo, texto = programa.encerrar()
    verificar(codigo == 0, f"o servidor termina com código 0 (obtido {codigo})")
    verificar("\nservidor: " in "\n" + texto, "a falha do servidor fica no erro padrão")


# A field of the dialog on top by its label: its centre in the page's pixels (to click it with the
# X server's mouse) and its text.
CAMPO = r"""
((rotulo) => {
  const dialogos = document.querySelectorAll('[role=dialog]');
  const raiz = dialogos[dialogos.length - 1] || document;
  const l = [...raiz.querySelectorAll('label')]
    .find((l) => l.querySelector('.campo-rotulo')?.textContent.trim() === rotulo);
  const c = l && l.querySelector('input');
  if (!c) return null;
  const r = c.getBoundingClientRect();
  return {centro: [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)], valor: c.value};
})(%s)
"""

CLICAR = r"""
((texto) => {
  const b = [...document.querySelectorAll('button, nav a')]
    .find((b) => b.textContent.trim().endsWith(texto) && b.getClientRects().length > 0);
  if (!b || b.disabled) return false;
  b.click();
  return true;
})(%s)
"""

def canal(dt, *chamadas):
    """Business commands through the program's channel, in order; answers their results."""
    r = dt.avaliar(CANAL % json.dumps([["chamar", json.dumps({"cmd": c, "args": a})]
                                       for c, a in chamadas]))
    return [r[str(i)] for i in range(len(chamadas))]


def origem_da_pagina():
    """The screen position of the window's top left corner, where the page starts."""
    info = janela() or ""
    campos = dict(l.strip().split(": ", 1) for l in info.splitlines() if ": " in l)
    return int(campos["Absolute upper-left X"]), int(campos["Absolute upper-left Y"])


def entrar_como_admin(dt):
    """Brings the window to the front and logs in by the keys, as the clerk would: the login's
    first field has the focus."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zantu OS$",
                    "windowactivate"], capture_output=True, timeout=15)
    time.sleep(0.5)
    if esperar(lambda: dt.avaliar("!!document.querySelector('input[type=password]')"), 20):
        digitar("admin")
        teclas("Tab")
        digitar("admin123")
        teclas("Return")


def categoria_sugerida(base):
    wm = gerenciador_de_janelas()
    programa = Programa(base, "categoria")
    try:
        dt = programa.pagina()
        if not verificar(dt is not None and bool(esperar(lambda: dt.avaliar(DESENHADA), 30)),
                         "sob o openbox a página abre"):
            return
        produto = {"id": None, "tipo": "produto", "nome": "Tela compatível X", "codigo_barras": "",
                   "categoria": "Telas", "unidade": "UN", "preco": 15000, "custo_medio": 0,
                   "estoque_minimo": 0, "controla_estoque": True, "comissionavel": False,
                   "ativo": True, "estoque_inicial": 0}
        semeado = canal(dt, ("sistema_definir_modo", {"modo": "local"}),
                        ("empresa_salvar", {"e": {"nome_fantasia": "Loja"}}),
                        ("auth_criar_admin", {"nome": "Ana Admin", "login": "admin",
                                              "senha": "admin123"}),
                        ("catalogo_salvar", {"x": produto}))
        falhou = [r for ok, r in semeado if not ok]
        verificar(not falhou, f"a loja tem uma categoria em uso {falhou or ''}")
        dt.avaliar("location.reload(); true")
        time.sleep(1)
        esperar(lambda: dt.avaliar(DESENHADA), 30)
        entrar_como_admin(dt)
        entrou = esperar(lambda: dt.avaliar(CLICAR % json.dumps("Catálogo")), 30)
        verificar(bool(entrou), "o administrador entra e abre o Catálogo")
        verificar(bool(esperar(lambda: dt.avaliar(CLICAR % json.dumps("+ Novo produto")), 20)),
                  "\"+ Novo produto\" abre o diálogo")
        esperar(lambda: dt.avaliar(CAMPO % json.dumps("Categoria")), 20)
        x0, y0 = origem_da_pagina()

        def clicar_campo(rotulo):
            x, y = dt.avaliar(CAMPO % json.dumps(rotulo))["centro"]
            clicar_em(x0 + x, y0 + y)
            time.sleep(0.4)

        digitar("Tela compativel Z")
        clicar_campo("Categoria")
        digitar("Tel")
        time.sleep(1)
        foto(os.path.join(SAIDA, "zantu-os-xvfb-categoria.png"))
        clicar_campo("Preço de venda")
        digitar("1990")
        time.sleep(0.5)
        valores = [dt.avaliar(CAMPO % json.dumps(r))["valor"]
                   for r in ("Nome *", "Categoria", "Preço de venda")]
        verificar(valores == ["Tela compativel Z", "Tel", "19,90"],
                  f"o preço digitado depois da categoria vai para o preço: {valores}")
        dt.avaliar(CLICAR % json.dumps("Salvar"))
        salvo = esperar(lambda: next((i for i in canal(dt, ("catalogo_listar", {"f": {
            "busca": "Tela compativel Z"}}))[0][1] if i["nome"] == "Tela compativel Z"), None), 20)
        verificar(bool(salvo) and (salvo["categoria"], salvo["preco"]) == ("Tel", 1990),
                  f"o produto é salvo com a categoria e o preço digitados: {salvo}")
    finally:
        programa.encerrar()
        if wm:
            wm.terminate()
            wm.wait(10)


class Vigia(threading.Thread):
    """Which of the test's programs have the database open, read from their open files until
    stopped: the most that had it at once, and the programs in the order they first had it."""

    def __init__(self, banco):
        super().__init__(daemon=True)
        self.banco = os.path.realpath(banco)
        self.programas = []  # (name, Programa), added as they start
        self.mais = 0
        self.ordem = []
        self.parar = False

    def com_o_banco(self, pid):
        try:
            abertos = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            return False
        for fd in abertos:
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == self.banco:
                    return True
            except OSError:
                pass
        return False

    def run(self):
        while not self.parar:
            agora = [nome for nome, p in list(self.programas) if self.com_o_banco(p.processo.pid)]
            self.mais = max(self.mais, len(agora))
            self.ordem += [nome for nome in agora if nome not in self.ordem]
            time.sleep(0.02)


def um_programa_por_pasta():
    """Under openbox (raising a window and its focus are the window manager's)."""
    wm = gerenciador_de_janelas()
    base = tempfile.mkdtemp(prefix="zantu-os-")
    vigia = Vigia(os.path.join(base, "dados", "Zantu OS", "zevuruz.db"))
    vigia.start()
    abertos = []
    servidor = None

    def iniciar(nome, *argumentos):
        p = Programa(base, nome, *argumentos)
        vigia.programas.append((nome, p))
        abertos.append(p)
        return p

    def aberto(p):
        dt = p.pagina()
        return dt if dt is not None and esperar(lambda: dt.avaliar(DESENHADA), 30) else None

    try:
        # Hidden at start (minimised: a bare openbox has no notification area).
        primeiro = iniciar("primeiro", "--minimizado")
        dt = aberto(primeiro)
        if not verificar(dt is not None and janela_visivel("Zantu OS") is None,
                         "o primeiro programa abre com a janela guardada"):
            return
        codigo, _ = iniciar("segundo-minimizado", "--minimizado").fim(60)
        time.sleep(1)
        verificar(codigo == 0 and janela_visivel("Zantu OS") is None,
                  "um segundo início com a sessão termina (código 0) e a janela continua guardada "
                  f"(código {codigo})")
        codigo, _ = iniciar("segundo").fim(60)
        verificar(codigo == 0, f"um segundo programa na mesma pasta termina com código 0 ({codigo})")
        na_frente = esperar(lambda: janela_visivel("Zantu OS") and janela_ativa() == "Zantu OS", 20)
        verificar(bool(na_frente), "e traz a janela do primeiro para a frente, com o foco")
        foto(os.path.join(SAIDA, "zantu-os-xvfb-segundo.png"))
        verificar(primeiro.processo.poll() is None and dt.avaliar("1 + 1") == 2,
                  "o primeiro continua aberto e respondendo")

        # A kill -9 leaves the lock to nobody, and its channel behind: the next start opens the
        # folder and answers on a channel of its own.
        primeiro.processo.kill()
        primeiro.fim(30)
        terminal = iniciar("depois-do-kill")
        dt = aberto(terminal)
        if not verificar(dt is not None, "depois de um kill -9 do primeiro, a pasta abre de novo"):
            return
        codigo, _ = iniciar("segundo-depois-do-kill").fim(60)
        verificar(codigo == 0, f"e um segundo início o encontra pelo canal ({codigo})")

        if not verificar(os.path.exists(HARNESS), f"{HARNESS} existe"):
            return
        # The one that is open becomes a terminal of a server (a harness on a folder of its own),
        # whose clerk saves a product while the server is frozen, and closes: it hides at once and
        # waits for the server's answer. The next start waits until it has ended.
        servidor = Ponte(HARNESS, os.path.join(base, "servidor"))
        porta = porta_livre()
        servidor.chamar("auth_criar_admin", {"nome": "Ana", "login": "ana", "senha": "1234"})
        servidor.direto("rede_definir_porta", {"porta": porta})
        servidor.chamar("sistema_definir_modo", {"modo": "servidor"})
        r = dt.avaliar(CANAL % json.dumps([
            ["rede_conectar", json.dumps({"endereco": f"127.0.0.1:{porta}"})],
            ["chamar", json.dumps({"cmd": "auth_entrar", "args": {"login": "ana",
                                                                   "senha": "1234"}})]]))
        if not verificar(r["0"][0] and r["1"][0], f"o programa é um terminal com o caixa logado {r}"):
            return
        os.kill(servidor.processo.pid, signal.SIGSTOP)
        produto = {"id": None, "tipo": "produto", "nome": "Capa", "codigo_barras": "",
                   "categoria": "", "unidade": "UN", "preco": 1000, "custo_medio": 0,
                   "estoque_minimo": 0, "controla_estoque": False, "comissionavel": False,
                   "ativo": True, "estoque_inicial": 0}
        dt.avaliar("(async () => {" + PONTE_JS + "(await abrirPonte()).invocar('x', 'chamar', " +
                   json.dumps(json.dumps({"cmd": "catalogo_salvar", "args": {"x": produto}})) +
                   "); return true; })()")
        time.sleep(1)
        terminal.processo.send_signal(signal.SIGTERM)
        canal = os.path.join(base, "dados", "Zantu OS", "zantu-os.canal")
        fechou = esperar(lambda: not os.path.exists(canal), 20)
        verificar(bool(fechou) and terminal.processo.poll() is None,
                  "ao fechar com um pedido no servidor congelado, o terminal fecha o seu canal e "
                  "espera")
        depois = iniciar("depois-do-fim")
        aguardou = esperar(lambda: "aguardando que ele responda ou termine de fechar" in
                           open(depois.stderr, errors="replace").read(), 60)
        verificar(bool(aguardou) and terminal.processo.poll() is None,
                  "um novo início enquanto ele termina aguarda")
        time.sleep(2)
        os.kill(servidor.processo.pid, signal.SIGCONT)
        codigo, _ = terminal.fim(90)
        verificar(codigo == 0, f"com a resposta do servidor, o terminal termina ({codigo})")
        verificar(aberto(depois) is not None, "e só então o novo programa abre a pasta")
    finally:
        if servidor:
            os.kill(servidor.processo.pid, signal.SIGCONT)
        for p in abertos:
            if p.processo.poll() is None:
                p.encerrar()
        vigia.parar = True
        vigia.join()
        if servidor:
            servidor.parar()
        if wm:
            wm.terminate()
            wm.wait(10)
    verificar(vigia.mais == 1 and vigia.ordem == ["primeiro", "depois-do-kill", "depois-do-fim"],
              "nunca dois programas com o banco da pasta aberto ao mesmo tempo "
              f"(no máximo {vigia.mais}; na ordem {vigia.ordem})")


# Laptop and desktop screens with a panel at the bottom (tint2, which reserves its strip of the
# screen as desktop panels do): width, height, QT_SCALE_FACTOR, whether the window opens maximised
# (a free area smaller than its least size), whether the panel starts after the program (as at the
# start of a session).
TELAS_COM_PAINEL = [(1366, 768, "1", False, False), (1280, 720, "1", False, True),
                    (1920, 1080, "1.25", False, False), (1366, 768, "1.25", True, False)]
PAINEL = "/etc/xdg/tint2/tint2rc"


class TelaComPainel:
    """An X server of its own at one size, managed by openbox, as the test's DISPLAY while open."""

    def __init__(self, largura, altura):
        leitura, escrita = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(escrita), "-screen", "0",
                                      f"{largura}x{altura}x24", "-nolisten", "tcp"],
                                     pass_fds=[escrita], stderr=subprocess.DEVNULL)
        os.close(escrita)
        numero = b""
        while not numero.endswith(b"\n"):
            parte = os.read(leitura, 16)
            if not parte:
                break
            numero += parte
        os.close(leitura)
        self.antes = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + numero.decode().strip()
        self.tamanho = (largura, altura)
        self.wm = gerenciador_de_janelas()
        self.painel = None

    def com_painel(self):
        """The panel on the screen; answers the free area it leaves (x, y, width, height)."""
        self.painel = subprocess.Popen(["tint2", "-c", PAINEL], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        area = esperar(lambda: (lambda a: a if a and a[3] < self.tamanho[1] else None)(
            self.area()), 20)
        verificar(bool(area), f"o painel reserva a sua faixa da tela: área livre {self.area()}")
        return area

    @staticmethod
    def area():
        texto = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True,
                               text=True).stdout
        numeros = [int(n) for n in texto.split("=", 1)[-1].replace(",", " ").split()
                   if n.isdigit()]
        return tuple(numeros[:4]) if len(numeros) >= 4 else None

    def fechar(self):
        for p in (self.painel, self.wm, self.xvfb):
            if p:
                p.terminate()
                p.wait(10)
        if self.antes is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.antes


def lugar_da_janela(id_janela):
    """The window's page (x, y, width, height on the screen), its frame as the same, and whether
    the window manager holds it maximised."""
    j = next((j for j in janelas() if j[0] == id_janela), None)
    if not j:
        return None
    propriedades = subprocess.run(["xprop", "-id", id_janela, "_NET_FRAME_EXTENTS",
                                   "_NET_WM_STATE"], capture_output=True, text=True).stdout
    extensao = [0, 0, 0, 0]
    for linha in propriedades.splitlines():
        if linha.startswith("_NET_FRAME_EXTENTS") and "=" in linha:
            extensao = [int(n) for n in linha.split("=", 1)[1].split(",")]
    esquerda, direita, cima, baixo = extensao
    x, y, w, h = j[2:6]
    quadro = (x - esquerda, y - cima, w + esquerda + direita, h + cima + baixo)
    maximizada = ("_NET_WM_STATE_MAXIMIZED_VERT" in propriedades and
                  "_NET_WM_STATE_MAXIMIZED_HORZ" in propriedades)
    return (x, y, w, h), quadro, maximizada


def dentro(caixa, area, folga=0):
    x, y, w, h = caixa
    ax, ay, aw, ah = area
    return (x >= ax - folga and y >= ay - folga and x + w <= ax + aw + folga and
            y + h <= ay + ah + folga)


# Every button shown in the topmost dialog (or in the content area, or the sidebar's "Sair"): its
# text and its box in the page's pixels once scrolled into view (those of a dialog's footer as
# they stand: the footer never scrolls), and the page's size.
BOTOES = r"""
((onde) => {
  const vis = (el) => el.getClientRects().length > 0;
  const dialogos = [...document.querySelectorAll('[role=dialog]')].filter(vis);
  const raiz = onde === 'dialogo' ? dialogos[dialogos.length - 1]
             : onde === 'sair' ? document.querySelector('.lateral-rodape')
             : document.querySelector('main.conteudo');
  if (!raiz) return null;
  const lista = [...raiz.querySelectorAll('button')].filter(vis)
    .filter((b) => onde !== 'sair' || b.textContent.trim() === 'Sair');
  const ler = (b) => {
    if (!b.closest('.modal-rodape')) {
      b.scrollIntoView({block: 'nearest', inline: 'nearest', behavior: 'instant'});
    }
    const r = b.getBoundingClientRect();
    const texto = (b.innerText || b.title || b.getAttribute('aria-label') || '').trim();
    return [texto.replace(/\s+/g, ' ').slice(0, 40), r.left, r.top, r.width, r.height];
  };
  return {botoes: lista.map(ler), janela: [innerWidth, innerHeight]};
})(%s)
"""


# The tabs of the reports' bar that do not show whole inside it.
ABAS_ESCONDIDAS = r"""
(() => {
  const barra = document.querySelector('[role=tablist][aria-label="Relatórios"]');
  const abas = barra ? [...barra.querySelectorAll('[role=tab]')] : [];
  if (abas.length !== 7) return null;
  const b = barra.getBoundingClientRect();
  const esquerda = b.left + barra.clientLeft;
  return {escondidas: abas.filter((a) => {
    const r = a.getBoundingClientRect();
    return r.left < esquerda - 0.5 || r.right > esquerda + barra.clientWidth + 0.5 ||
           a.scrollWidth > a.clientWidth + 1;
  }).map((a) => a.textContent)};
})()
"""


def botoes_na_area(d, onde, area, vista, esperados=()):
    """Each button of `onde` lies inside the screen's free area and the window's page."""
    lido = d.js(BOTOES % json.dumps(onde))
    if not verificar(bool(lido and lido["botoes"]), f"{vista}: há botões"):
        return
    x0, y0 = origem_janela()
    e = d.escala
    fora = []
    for texto, x, y, w, h in lido["botoes"]:
        tela = (x0 + x * e, y0 + y * e, w * e, h * e)
        if not (dentro(tela, area, 0.5) and dentro((x, y, w, h), (0, 0, *lido["janela"]), 0.5)):
            fora.append(f"{texto} em {round(tela[0])},{round(tela[1])} "
                        f"({round(tela[2])} × {round(tela[3])})")
    textos = [b[0] for b in lido["botoes"]]
    faltam = [t for t in esperados if t not in textos]
    verificar(not fora and not faltam,
              f"{vista}: os {len(textos)} botões estão dentro da área livre {area}"
              + (f"; fora: {fora}" if fora else "") + (f"; faltam: {faltam}" if faltam else ""))


def origem_janela():
    j = janela_visivel("Zantu OS")
    return (j[2], j[3]) if j else (0, 0)


def semear_loja(base):
    """A shop of one client with a device, ready before the program opens the folder."""
    ponte = Ponte(HARNESS, base)
    try:
        ponte.chamar("sistema_definir_modo", {"modo": "local"})
        ponte.chamar("empresa_salvar", {"e": {"nome_fantasia": "Assistência do Recife"}})
        ponte.chamar("auth_criar_admin", {"nome": "Ana Admin", "login": "admin",
                                          "senha": "admin123"})
        cliente = ponte.chamar("cliente_salvar", {"x": {
            "id": None, "tipo": "PF", "nome": "Maria Aparecida Conceição", "cpf_cnpj": "",
            "telefone": "(81) 3222-1111", "whatsapp": "(81) 9 8888-7777", "email": "",
            "endereco": "", "observacoes": ""}})
        ponte.chamar("equipamento_salvar", {"e": {
            "id": None, "cliente_id": cliente, "tipo_id": None, "marca": "Samsung",
            "modelo": "Galaxy A52", "serie_imei": "", "senha": None, "acessorios": "",
            "observacoes": ""}})
    finally:
        ponte.parar()


def janela_na_tela(largura, altura, escala, maximizada, painel_depois):
    """The window opens inside the free area of the screen, by the size it was made for cut to
    that area; a clerk opens an order and reaches every button, and "Sair", with the mouse."""
    medida = f"{largura} × {altura}" + (f" em escala {escala}" if escala != "1" else "")
    nome = f"{largura}x{altura}" + (f"-{escala}" if escala != "1" else "")
    s = float(escala)
    tela = TelaComPainel(largura, altura)
    base = tempfile.mkdtemp(prefix="zantu-os-")
    programa = None
    try:
        area = None if painel_depois else tela.com_painel()
        semear_loja(base)
        programa = ProgramaBase(PROGRAMA, SAIDA, base, f"tela-{nome}",
                                ambiente={"QT_SCALE_FACTOR": escala})
        dt = programa.pagina()
        if not verificar(dt is not None and bool(esperar(lambda: dt.avaliar(DESENHADA), 60)),
                         f"{medida}: a página abre"):
            return
        if painel_depois:
            area = tela.com_painel()
        if not area:
            return
        j = esperar(lambda: janela_visivel("Zantu OS"), 20)
        if not verificar(bool(j), f"{medida}: a janela aparece"):
            return

        def assentada():
            antes = lugar_da_janela(j[0])
            time.sleep(0.5)
            agora = lugar_da_janela(j[0])
            return agora if agora and agora == antes and dentro(agora[1], area) else None

        lugar = esperar(assentada, 20) or lugar_da_janela(j[0])
        pagina, quadro, maxi = lugar
        verificar(dentro(quadro, area), f"{medida}: a janela com a sua moldura {quadro} está "
                  f"dentro da área livre {area}")
        l_moldura, a_moldura = quadro[2] - pagina[2], quadro[3] - pagina[3]
        if maximizada:
            verificar(maxi, f"{medida}: numa área livre menor que 1000 × 660 a janela abre "
                      f"maximizada ({pagina[2]} × {pagina[3]})")
        else:
            largura_esperada = min(round(1240 * s), area[2] - l_moldura)
            altura_esperada = min(round(800 * s), area[3] - a_moldura)
            verificar(not maxi and abs(pagina[2] - largura_esperada) <= 1 and
                      abs(pagina[3] - altura_esperada) <= 1,
                      f"{medida}: a janela tem {pagina[2]} × {pagina[3]} (esperado "
                      f"{largura_esperada} × {altura_esperada}: 1240 × 800 cortado à área livre)")
        foto(os.path.join(SAIDA, f"zantu-os-tela-{nome}-1-entrada.png"))

        entrar_como_admin(dt)
        d = Dia(dt, SAIDA, s)
        d.ajuda()
        if not verificar(bool(d.ver("Olá, Ana", 30)), f"{medida}: o administrador entra"):
            return
        botoes_na_area(d, "sair", area, f"{medida}: a barra lateral", ["Sair"])
        d.menu("Ordens de serviço")
        d.clicar("+ Nova OS")
        if not verificar(bool(esperar(lambda: d.dialogo() == "Nova ordem de serviço", 15, 0.1)),
                         f"{medida}: \"+ Nova OS\" abre o diálogo"):
            return
        time.sleep(0.6)
        d.digitar("maria")
        time.sleep(1.2)
        d.teclas("Return")
        time.sleep(1.2)
        d.teclas("space")
        time.sleep(0.6)
        d.digitar("Tela apagada")
        botoes_na_area(d, "dialogo", area, f"{medida}: \"Nova ordem de serviço\"",
                       ["Abrir OS", "Cancelar"])
        foto(os.path.join(SAIDA, f"zantu-os-tela-{nome}-2-nova-os.png"))
        d.clicar("Abrir OS")
        if not verificar(bool(d.ver("OS aberta.", 20)), f"{medida}: \"Abrir OS\" abre a OS"):
            return
        time.sleep(0.8)
        abas = d.js("[...document.querySelectorAll('main [role=tab]')].map((t) => t.innerText"
                    ".trim())") or []
        for aba in abas:
            d.clicar(aba)
            time.sleep(0.8)
            botoes_na_area(d, "conteudo", area, f"{medida}: o detalhe da OS, aba {aba}")
        d.js("document.querySelector('main.conteudo')?.scrollTo(0, 0)")
        foto(os.path.join(SAIDA, f"zantu-os-tela-{nome}-3-detalhe.png"))
        # The reports' tabs, each whole in its bar (a second row where one does not hold them).
        d.menu("Relatórios")
        escondidas = esperar(lambda: d.js(ABAS_ESCONDIDAS), 15, 0.2)
        verificar(escondidas == {"escondidas": []},
                  f"{medida}: toda aba dos relatórios aparece inteira: {escondidas}")
        foto(os.path.join(SAIDA, f"zantu-os-tela-{nome}-4-relatorios.png"))
        d.clicar("Sair", todo=True)
        verificar(bool(esperar(lambda: dt.avaliar(
            "!!document.querySelector('input[type=password]')"), 20)),
            f"{medida}: \"Sair\", clicado com o mouse, volta à entrada")
    finally:
        if programa:
            programa.encerrar()
        tela.fechar()
        shutil.rmtree(base, ignore_errors=True)


def main():
    base = tempfile.mkdtemp(prefix="zantu-os-")
    if SO_PONTE:
        return so_ponte(base)
    # The server's port (7420, the data folder's setting) is held here, so that the program's
    # server cannot start: its failure is what the server part checks. Held by someone else is as
    # good.
    ocupada = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        ocupada.bind(("127.0.0.1", 7420))
        ocupada.listen(1)
    except OSError:
        pass
    primeira_execucao(base)
    servidor_minimizado(base)
    ocupada.close()
    categoria_sugerida(tempfile.mkdtemp(prefix="zantu-os-"))
    um_programa_por_pasta()
    if verificar(bool(shutil.which("tint2")) and os.path.exists(PAINEL),
                 "o painel tint2 está instalado (scripts/deps.sh)"):
        for tela in TELAS_COM_PAINEL:
            janela_na_tela(*tela)


if __name__ == "__main__":
    main()
    sys.exit(1 if falhas else 0)
