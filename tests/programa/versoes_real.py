#!/usr/bin/env python3
"""Two real programs of different versions as a shop meets them while it updates one computer at a
time: a server of one build and a terminal of another, each on its own computer (network
namespaces, as rede_real.py sets them up), the terminal set up through its page. The clerk opens
"Venda balcão", fills a cart (reads: they go on) and presses "Finalizar venda": what the page shows
is printed, it must name the computer to update, and the server's database must hold no sale.

With --atualizar, the shop's update day: a server and its terminal of the first build, a sale; the
second build installed over the server's program while its window is minimised: the server opens
the new version by itself, the terminal's next sale names this computer to update, the sale of
before is still there and no other.

It needs a second build of another version (`make pacote ZANTU_VERSAO=1.0.1`, or the `programa`
preset with -DZANTU_VERSAO=1.0.1), so it is a tool, not a test:
    versoes_real.py <zantu-os of the server> <zantu-os of the terminal> <output folder>
    versoes_real.py --atualizar <zantu-os of before> <zantu-os of after> <output folder>
The bridge harness beside the first seeds the server's data folder. Exit 0 when everything held, 1
when something did not, 77 when namespaces or Xvfb cannot run here.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
import rede_real
from apoio import esperar, falhas, verificar

NO_NAMESPACE = "ZANTU_VERSOES_REAL_NO_NAMESPACE"


def versao(programa):
    return subprocess.run([programa, "--version"], capture_output=True,
                          text=True).stdout.split()[-1]


class LojaDeVersoes(rede_real.Loja):
    """The shop of rede_real, its terminal another build."""

    def __init__(self, servidor, terminal, saida, base):
        super().__init__(servidor, saida, base)
        self.programa_terminal = terminal

    def abrir(self, nome):
        if nome != "terminal":
            return super().abrir(nome)
        programa_servidor, self.programa = self.programa, self.programa_terminal
        try:
            return super().abrir(nome)
        finally:
            self.programa = programa_servidor


def terminal_montar(l, titulo):
    """The terminal set up through its page as a new shop does, the clerk at the counter."""
    t = l.abrir("terminal")
    verificar(bool(t.ve("Bem-vindo ao Zantu OS", 90)), "o terminal novo pergunta o modo")
    t.js("document.querySelector('input[type=radio][value=terminal]').click(); return true;")
    t.clicar("Continuar")
    esperar(lambda: t.js("return !!Z.campo('Ou digite o endereço do servidor');"), 30)
    t.js(f"Z.preencher('Ou digite o endereço do servidor', "
         f"{json.dumps(rede_real.IP_SERVIDOR)}); return true;")
    t.clicar("Conectar")
    verificar(t.entrar(), titulo)
    verificar(t.ao_balcao(), "o caixa abre a Venda balcão")
    return t


def jogar(servidor, terminal, saida):
    v_servidor, v_terminal = versao(servidor), versao(terminal)
    print(f"servidor {v_servidor}, terminal {v_terminal}", flush=True)
    base = tempfile.mkdtemp(prefix="zantu-versoes-real-")
    l = LojaDeVersoes(servidor, terminal, saida, base)
    try:
        l.semear_servidor()
        l.abrir("servidor")
        t = terminal_montar(l, "o terminal de outra versão conecta e entra (uma entrada não grava)")
        # The shell's banner says it before any write.
        aviso = esperar(lambda: t.js(
            "const a = [...document.querySelectorAll('.aviso')].map((e) => e.innerText);"
            "return a.find((t) => t.includes('só consulta')) || '';"), 20) or ""
        print(f"na tela antes da venda: {aviso}", flush=True)
        verificar("só consulta" in aviso, "a janela diz antes da venda que este terminal só consulta")
        verificar(t.carrinho(), "as leituras seguem: o carrinho fica pronto")
        disse = t.finalizar(60)
        print(f"ao finalizar: {json.dumps(disse, ensure_ascii=False)}", flush=True)
        l.fotos(f"a venda de um terminal {v_terminal} num servidor {v_servidor}")
        texto = json.dumps(disse, ensure_ascii=False) + aviso
        qual = ("Atualize o Zantu OS deste computador" if
                versao_menor(v_terminal, v_servidor)
                else "Atualize o Zantu OS do computador servidor")
        verificar(qual in texto, f"o caixa ouve qual computador atualizar ({qual})")
        verificar("Nada foi gravado" in texto, "e que nada foi gravado")
        vendas = l.banco("SELECT count(*) FROM vendas")
        verificar(vendas == "0", f"o servidor não gravou venda nenhuma ({vendas})")
    finally:
        l.parar()
        shutil.rmtree(base, ignore_errors=True)


def processos_da_pasta(pasta):
    """The programs (not the engine's processes) whose data folder is under `pasta`."""
    achados = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                ambiente = f.read().split(b"\0")
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if f"ProgramData={pasta}/dados".encode() in ambiente and "QtWebEngine" not in exe:
            achados.append(int(pid))
    return achados


def atualizar_servidor(antigo, novo, saida):
    """The shop's update day: a server of `antigo` kept minimised, a terminal of the same version
    selling; the newer package installed over the server's program (its file replaced, as dpkg
    does). The server opens the new version by itself; the terminal's next sale names the computer
    to update; nothing of what was recorded is lost."""
    v_antigo, v_novo = versao(antigo), versao(novo)
    print(f"servidor e terminal {v_antigo}; o servidor atualizado para {v_novo}", flush=True)
    base = tempfile.mkdtemp(prefix="zantu-versoes-real-")
    instalado = os.path.join(base, "bin")
    os.makedirs(instalado)
    programa = os.path.join(instalado, "zantu-os")
    shutil.copy2(antigo, programa)
    os.symlink(os.path.join(os.path.dirname(os.path.abspath(antigo)), "zantu-ponte"),
               os.path.join(instalado, "zantu-ponte"))
    l = LojaDeVersoes(programa, antigo, saida, base)
    try:
        l.semear_servidor()
        l.abrir("servidor")
        t = terminal_montar(l, "o terminal conecta e entra")
        verificar(t.carrinho(), "o carrinho fica pronto")
        disse = t.finalizar(60)
        verificar(any(d.startswith("Venda nº 1") for d in disse["dialogos"]),
                  f"a venda antes da atualização é registrada ({disse})")
        t.fechar_dialogo()
        # The server's clerk left its window minimised.
        minimizada = subprocess.run(
            ["nsenter", f"--net={l.computador.caminho}", "xdotool", "search", "--onlyvisible",
             "--name", "^Zantu OS$", "windowminimize", "%@"],
            env=dict(os.environ, DISPLAY=l.telas["servidor"].display), capture_output=True,
            text=True)
        verificar(minimizada.returncode == 0, "a janela do servidor é minimizada")
        time.sleep(1)
        antigo_pid = l.servidor.programa.processo.pid
        shutil.copy2(novo, programa + ".dpkg-new")
        os.rename(programa + ".dpkg-new", programa)
        fim = esperar(lambda: l.servidor.programa.processo.poll() is not None, 60, 0.2)
        verificar(bool(fim), "o servidor minimizado encerra sozinho para abrir a versão nova")
        novo_pid = esperar(lambda: [p for p in processos_da_pasta(l.pasta("servidor"))
                                    if p != antigo_pid], 60, 0.2)
        verificar(bool(novo_pid), "e a versão nova abre nos mesmos dados")
        texto = open(l.servidor.programa.stderr, errors="replace").read()
        verificar(f"instalada: {v_novo}" in texto, "o servidor viu a versão instalada")
        # The terminal's next sale: the new server answers, and refuses it naming this computer.
        disse = None
        for _ in range(5):
            if not t.carrinho():
                continue
            disse = t.finalizar(60)
            if any("Atualize o Zantu OS deste computador" in e for e in disse["erros"]):
                break
            print(f"antes do servidor novo responder: {json.dumps(disse, ensure_ascii=False)}",
                  flush=True)
            if any(d.startswith("Venda nº ") for d in disse["dialogos"]):
                t.fechar_dialogo()
            else:
                t.clicar("Limpar", 10)
        print(f"a venda depois da atualização: {json.dumps(disse, ensure_ascii=False)}",
              flush=True)
        l.fotos("o terminal depois da atualização do servidor")
        verificar(bool(disse) and any(f"Atualize o Zantu OS deste computador para a versão "
                                      f"{v_novo}" in e for e in disse["erros"]),
                  "o terminal ouve que é ele que falta atualizar")
        vendas = l.banco("SELECT group_concat(numero) FROM vendas")
        verificar(vendas == "1", f"o servidor tem a venda de antes, e só ela ({vendas})")
        for pid in novo_pid or []:
            os.kill(pid, 15)
    finally:
        l.parar()
        shutil.rmtree(base, ignore_errors=True)


def versao_menor(a, b):
    pa, pb = [int(x) for x in a.split(".")], [int(x) for x in b.split(".")]
    return pa < pb


def main(servidor, terminal, saida, atualizar=False):
    os.makedirs(saida, exist_ok=True)
    if atualizar:
        atualizar_servidor(servidor, terminal, saida)
    else:
        jogar(servidor, terminal, saida)
    print(f"falhas: {len(falhas)}", flush=True)
    return 1 if falhas else 0


if __name__ == "__main__":
    atualizar = sys.argv[1:2] == ["--atualizar"]
    argumentos = sys.argv[1 + atualizar:4 + atualizar]
    if os.environ.get(NO_NAMESPACE) == "1":
        sys.exit(main(*argumentos, atualizar=atualizar))
    if not shutil.which("Xvfb"):
        print("pulado: sem Xvfb")
        sys.exit(77)
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        print("pulado: este sistema não permite criar um namespace de rede (unshare -rn)")
        sys.exit(77)
    dentro = subprocess.Popen(
        ["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$0" "$@"', sys.executable,
         os.path.abspath(__file__), *sys.argv[1:5]],
        env=dict(os.environ, **{NO_NAMESPACE: "1"}), process_group=0)
    sys.exit(dentro.wait())
