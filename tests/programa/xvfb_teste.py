#!/usr/bin/env python3
"""The real program under a bare X server (no notification area): it starts on a fresh data folder,
shows its window "Zantu OS", draws its page, and calls made from the page through the web channel
come back. The page is reached over the DevTools protocol on loopback. Leaves a screenshot of the
screen in the output folder.

usage: xvfb-run -a xvfb_teste.py <zantu-os> <output folder>
"""
import base64
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

PROGRAMA, SAIDA = sys.argv[1], sys.argv[2]
falhas = []


def verificar(condicao, texto):
    print(("ok   " if condicao else "FALHA ") + texto, flush=True)
    if not condicao:
        falhas.append(texto)


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class DevTools:
    """A minimal websocket client, enough for the DevTools protocol's text frames."""

    def __init__(self, url):
        hostporta, caminho = url[len("ws://"):].split("/", 1)
        host, porta = hostporta.split(":")
        self.s = socket.create_connection((host, int(porta)), timeout=30)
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
        quadro += mascara + bytes(b ^ mascara[i % 4] for i, b in enumerate(dados))
        self.s.sendall(quadro)

    def _ler(self, n):
        dados = b""
        while len(dados) < n:
            parte = self.s.recv(n - len(dados))
            if not parte:
                raise RuntimeError("conexão fechada")
            dados += parte
        return dados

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


CANAL = r"""
(async () => {
  if (!window.QWebChannel) {
    await new Promise((ok, falha) => {
      const s = document.createElement('script');
      s.src = '/qwebchannel.js';
      s.onload = ok;
      s.onerror = () => falha('qwebchannel.js não carregou');
      document.head.appendChild(s);
    });
  }
  const chamadas = %s;
  return await new Promise((ok, falha) => {
    const limite = setTimeout(() => falha('o canal não respondeu'), 20000);
    new QWebChannel(qt.webChannelTransport, (canal) => {
      const ponte = canal.objects.ponte;
      const respostas = {};
      let i = 0;
      ponte.concluido.connect((id, sucesso, json) => {
        respostas[id] = [sucesso, JSON.parse(json)];
        if (Object.keys(respostas).length === chamadas.length) {
          clearTimeout(limite);
          ok(respostas);
        }
      });
      // One after another, so that each sees what the one before did.
      const proxima = () => {
        if (i === chamadas.length) return;
        const [nome, args] = chamadas[i];
        const id = String(i++);
        ponte.concluido.connect(function seguir(idFeito) {
          if (idFeito !== id) return;
          ponte.concluido.disconnect(seguir);
          proxima();
        });
        ponte.invocar(id, nome, args);
      };
      proxima();
    });
  });
})()
"""


def esperar(condicao, segundos):
    limite = time.time() + segundos
    while time.time() < limite:
        valor = condicao()
        if valor:
            return valor
        time.sleep(0.25)
    return None


class Programa:
    """One run of the program on the test's data folder, reached over DevTools."""

    def __init__(self, base, nome, *argumentos):
        self.porta = porta_livre()
        self.stderr = os.path.join(SAIDA, f"zantu-os-xvfb-{nome}.stderr")
        ambiente = dict(os.environ,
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
        self.saida = open(self.stderr, "w")
        self.processo = subprocess.Popen([PROGRAMA, *argumentos], env=ambiente,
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

    def encerrar(self):
        self.processo.send_signal(signal.SIGTERM)
        try:
            codigo = self.processo.wait(60)
        except subprocess.TimeoutExpired:
            self.processo.kill()
            codigo = self.processo.wait()
        self.saida.close()
        texto = open(self.stderr, errors="replace").read()
        verificar("AddressSanitizer" not in texto and "runtime error" not in texto,
                  "sem erros dos sanitizadores")
        return codigo, texto


def janela():
    return subprocess.run(["xwininfo", "-name", "Zantu OS"], capture_output=True,
                          text=True).stdout


def primeira_execucao(base):
    programa = Programa(base, "local")
    try:
        dt = programa.pagina()
        verificar(dt is not None, "a página zantu://app/ abriu")
        if not dt:
            return
        desenhada = esperar(lambda: dt.avaliar(
            "document.readyState === 'complete' && document.body.innerText.trim().length > 0"), 30)
        verificar(bool(desenhada), "a página está desenhada")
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


# Now a server: a server that cannot start (its port is held) is reported on standard error and
# start-up goes on; with
# no notification area, "--minimizado" leaves the window minimised rather than hidden.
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


def main():
    base = tempfile.mkdtemp(prefix="zantu-os-")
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


if __name__ == "__main__":
    main()
    sys.exit(1 if falhas else 0)
