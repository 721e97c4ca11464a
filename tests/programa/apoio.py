"""What the tests of the real program share: a run of the program on a data folder of the test's,
its page over the DevTools protocol, the bridge harness that seeds a data folder before the program
opens it, the X server's windows, keys and pixels, and the memory the program holds.
"""
import base64
import ctypes
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import threading
import time
import urllib.request

falhas = []


def verificar(condicao, texto):
    print(("ok   " if condicao else "FALHA ") + texto, flush=True)
    if not condicao:
        falhas.append(texto)
    return condicao


def medida(texto):
    print("medida " + texto, flush=True)


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def esperar(condicao, segundos, passo=0.25):
    limite = time.time() + segundos
    while time.time() < limite:
        valor = condicao()
        if valor:
            return valor
        time.sleep(passo)
    return None


class DevTools:
    """A minimal websocket client, enough for the DevTools protocol's text frames."""

    def __init__(self, url):
        hostporta, caminho = url[len("ws://"):].split("/", 1)
        host, porta = hostporta.split(":")
        self.s = socket.create_connection((host, int(porta)), timeout=60)
        chave = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall((f"GET /{caminho} HTTP/1.1\r\nHost: {hostporta}\r\nUpgrade: websocket\r\n"
                        f"Connection: Upgrade\r\nSec-WebSocket-Key: {chave}\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        cabecalho = b""
        while b"\r\n\r\n" not in cabecalho:
            cabecalho += self.s.recv(1)
        if b" 101 " not in cabecalho.split(b"\r\n")[0]:
            raise RuntimeError(cabecalho.decode(errors="replace"))
        self.proximo = 0

    def _enviar(self, texto):
        dados = texto.encode()
        mascara = os.urandom(4)
        n = len(dados)
        quadro = bytes([0x81])
        if n < 126:
            quadro += bytes([0x80 | n])
        elif n < 65536:
            quadro += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            quadro += bytes([0x80 | 127]) + struct.pack(">Q", n)
        chave = (mascara * (n // 4 + 1))[:n]
        mascarados = (int.from_bytes(dados, "big") ^ int.from_bytes(chave, "big")).to_bytes(n, "big")
        self.s.sendall(quadro + mascara + mascarados)

    def _ler(self, n):
        partes = []
        falta = n
        while falta:
            parte = self.s.recv(min(falta, 1 << 20))
            if not parte:
                raise RuntimeError("conexão fechada")
            partes.append(parte)
            falta -= len(parte)
        return b"".join(partes)

    def _receber(self):
        mensagem = b""
        while True:
            b0, b1 = self._ler(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._ler(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._ler(8))[0]
            dados = self._ler(n)
            if b0 & 0x0F in (0x1, 0x0):
                mensagem += dados
                if b0 & 0x80:
                    return json.loads(mensagem)

    def avaliar(self, expressao):
        self.proximo += 1
        self._enviar(json.dumps({"id": self.proximo, "method": "Runtime.evaluate", "params": {
            "expression": expressao, "awaitPromise": True, "returnByValue": True}}))
        while True:
            r = self._receber()
            if r.get("id") == self.proximo:
                resultado = r.get("result", {})
                if "exceptionDetails" in resultado:
                    raise RuntimeError(json.dumps(resultado["exceptionDetails"])[:500])
                return resultado.get("result", {}).get("value")


class Programa:
    """One run of the program on the test's data folder, reached over DevTools."""

    def __init__(self, programa, saida, base, nome, *argumentos, ambiente=None):
        self.porta = porta_livre()
        self.stderr = os.path.join(saida, f"zantu-os-xvfb-{nome}.stderr")
        env = dict(os.environ,
                   ProgramData=os.path.join(base, "dados"),
                   HOME=os.path.join(base, "casa"),
                   XDG_CONFIG_HOME=os.path.join(base, "config"),
                   QTWEBENGINE_DISABLE_SANDBOX="1",
                   QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu",
                   QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{self.porta}",
                   # The engine inside Qt (Chromium) frees some of its own objects with a size
                   # other than the one they were made with, and Qt leaves objects behind at
                   # exit: neither is this program's, so AddressSanitizer lets both pass.
                   ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0")
        env.update(ambiente or {})
        os.makedirs(env["HOME"], exist_ok=True)
        self.saida = open(self.stderr, "w")
        self.inicio = time.monotonic()
        self.processo = subprocess.Popen([programa, *argumentos], env=env,
                                         stdout=self.saida, stderr=self.saida)

    def pagina(self):
        def alvo():
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.porta}/json/list",
                                            timeout=2) as r:
                    paginas = json.load(r)
            except OSError:
                return None
            return next((p for p in paginas if p.get("url", "").startswith("zantu://app/")), None)

        encontrada = esperar(alvo, 90)
        return DevTools(encontrada["webSocketDebuggerUrl"]) if encontrada else None

    def memoria_pss(self):
        """PSS in kB of the program and each process it started (the web engine's), by name. A
        library's pages count in part to every process that maps them, also outside the program:
        another program of the same engine running at the time lowers this figure."""
        filhos = {}
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    campos = f.read().rsplit(")", 1)[1].split()
                filhos.setdefault(int(campos[1]), []).append(int(pid))
            except OSError:
                continue
        pss = {}
        pendentes = [self.processo.pid]
        while pendentes:
            pid = pendentes.pop()
            pendentes += filhos.get(pid, [])
            try:
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    kb = next(int(l.split()[1]) for l in f if l.startswith("Pss:"))
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    linha = f.read().split(b"\0")
            except (OSError, StopIteration):
                continue
            tipo = next((a.decode()[len("--type="):] for a in linha if a.startswith(b"--type=")),
                        os.path.basename(linha[0].decode()))
            pss[f"{tipo}[{pid}]"] = kb
        return pss

    def memoria_propria(self):
        """Of the PSS, in kB by name, what no other program shares: anonymous memory and the
        shared memory of the engine's processes."""
        propria = {}
        for nome in self.memoria_pss():
            pid = nome.rsplit("[", 1)[1][:-1]
            try:
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    campos = dict(l.split(":", 1) for l in f if ":" in l)
            except OSError:
                continue
            propria[nome] = sum(int(campos.get(c, "0 kB").split()[0])
                                for c in ("Pss_Anon", "Pss_Shmem"))
        return propria

    def encerrar(self, segundos=60):
        """Ends it as the desktop session does (SIGTERM); answers its exit code and its output."""
        self.processo.send_signal(signal.SIGTERM)
        return self.fim(segundos)

    def fim(self, segundos):
        """Waits for it to end by itself (killed when it does not within `segundos`); answers its
        exit code and its output."""
        try:
            codigo = self.processo.wait(segundos)
        except subprocess.TimeoutExpired:
            self.processo.kill()
            codigo = self.processo.wait()
        self.saida.close()
        texto = open(self.stderr, errors="replace").read()
        verificar("AddressSanitizer" not in texto and "runtime error" not in texto,
                  "sem erros dos sanitizadores")
        return codigo, texto


class Ponte:
    """The bridge harness on a data folder: seeds it before the program opens it."""

    def __init__(self, harness, base):
        self.processo = subprocess.Popen(
            [harness, "--porta", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=dict(os.environ, ProgramData=os.path.join(base, "dados"),
                     ASAN_OPTIONS="detect_leaks=0"), text=True)
        linha = self.processo.stdout.readline().split()
        self.url = f"http://127.0.0.1:{linha[1]}"

    def direto(self, nome, args=None):
        pedido = urllib.request.Request(f"{self.url}/ponte/{nome}",
                                        data=json.dumps(args or {}).encode(),
                                        headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(pedido, timeout=60) as r:
            corpo = json.load(r)
        if "erro" in corpo:
            raise RuntimeError(f"{nome}: {corpo['erro']}")
        return corpo["ok"]

    def chamar(self, cmd, args=None, chave=None):
        pedido = {"cmd": cmd, "args": args or {}}
        if chave:
            pedido["chave"] = chave
        return self.direto("chamar", pedido)

    def parar(self):
        self.processo.terminate()
        self.processo.wait(30)


def janelas():
    """The X server's mapped windows that have a name, with or without a window manager (whose
    frames hold the programs' windows a level down): (id, name, x, y, width, height), x and y on
    the screen."""
    texto = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    lista = []
    for linha in texto.splitlines():
        achado = re.match(r'\s*(0x[0-9a-f]+) "(.*)": \(', linha)
        if not achado:
            continue
        id_janela, nome = achado[1], achado[2]
        info = subprocess.run(["xwininfo", "-id", id_janela], capture_output=True,
                              text=True).stdout
        campos = dict(l.strip().split(": ", 1) for l in info.splitlines() if ": " in l)
        if campos.get("Map State") != "IsViewable":
            continue
        lista.append((id_janela, nome, int(campos["Absolute upper-left X"]),
                      int(campos["Absolute upper-left Y"]), int(campos["Width"]),
                      int(campos["Height"])))
    return lista


def janela(nome):
    """The largest window of that name (the program's, not its icon in a panel's tray)."""
    return max((j for j in janelas() if j[1] == nome), key=lambda j: j[4] * j[5], default=None)


def janela_ativa():
    """The name of the window that has the keyboard, as the window manager says."""
    return subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                          text=True).stdout.strip()


def origem(nome="Zantu OS"):
    """Where the named window starts on the screen (its page, for the program's window): with a
    window manager, inside its frame."""
    j = janela(nome)
    return (j[2], j[3]) if j else (0, 0)


def gerenciador_de_janelas():
    """Openbox on the test's X server; answers its process once it manages the screen."""
    if not shutil.which("openbox"):
        verificar(False, "o openbox está instalado (scripts/deps.sh)")
        return None
    processo = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    pronto = esperar(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, 20)
    verificar(bool(pronto), "o openbox gerencia as janelas")
    return processo


def teclas(*sequencia):
    """Keys typed at the focused window, as a person types them (XTEST)."""
    subprocess.run(["xdotool", "key", "--delay", "40", *sequencia], check=True)


def digitar(texto):
    subprocess.run(["xdotool", "type", "--delay", "20", texto], check=True)


def clicar_em(x, y, botao=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(botao)], check=True)


def foto(caminho, janela_id=None):
    subprocess.run(["import", "-window", janela_id or "root", caminho], check=True)


class Pixels:
    """Reads single pixels of the screen straight from the X server (fast enough to watch frames)."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.tela = self.x.XOpenDisplay(None)
        self.raiz = self.x.XDefaultRootWindow(self.tela)

    def cor(self, x, y):
        """(r, g, b) of the screen at x, y."""
        imagem = self.x.XGetImage(self.tela, self.raiz, x, y, 1, 1, 0xFFFFFFFF, 2)
        valor = self.x.XGetPixel(imagem, 0, 0)
        # (XDestroyImage is a macro; the one pixel of data left behind is of no account here.)
        self.x.XFree(imagem)
        return (valor >> 16) & 0xFF, (valor >> 8) & 0xFF, valor & 0xFF


class Cores(threading.Thread):
    """Watches a few points of the screen, from before the program's window exists until stopped,
    and keeps each change of colour with its time."""

    def __init__(self, pontos):
        super().__init__(daemon=True)
        self.pontos = pontos
        self.mudancas = {p: [] for p in pontos}
        self.parar = False
        self.inicio = time.monotonic()

    def run(self):
        pixels = Pixels()
        while not self.parar:
            for p in self.pontos:
                cor = pixels.cor(*p)
                lista = self.mudancas[p]
                if not lista or lista[-1][1] != cor:
                    lista.append((time.monotonic() - self.inicio, cor))
            time.sleep(0.002)

    def terminar(self):
        self.parar = True
        self.join()
        return self.mudancas


def hexa(cor):
    return "#%02x%02x%02x" % cor
