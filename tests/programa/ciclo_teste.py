#!/usr/bin/env python3
"""The real program's life past its first start, under an X server with a window manager.

The page's own process killed (kill -9) with a sale in flight: the program loads the page again by
itself within 5 s, says in one line that the screen was reloaded, and "Pedidos sem resposta" tells
the sale once, with its number; a page that keeps dying (four deaths within two minutes) is not
loaded in a loop: the window says so, and its button loads it again.

A newer version installed over the running program (its file replaced in a temporary folder, as a
package does): the window's bar says so in a few seconds, and its button ends this program and opens
the installed one on the same data folder.

usage: xvfb-run -a ciclo_teste.py <zantu-os> <zantu-ponte> <output folder>
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
from apoio import Pixels, Ponte
from apoio import Programa as ProgramaBase
from apoio import (clicar_em, esperar, falhas, foto, gerenciador_de_janelas, janela, medida,
                   porta_livre, teclas, verificar)
from dia import Dia

PROGRAMA, HARNESS, SAIDA = sys.argv[1:4]
SAIDA_CICLO = os.path.join(SAIDA, "ciclo")


def semear_loja(base):
    """A shop in mode local with an administrator and an item in stock."""
    ponte = Ponte(HARNESS, base)
    try:
        ponte.chamar("sistema_definir_modo", {"modo": "local"})
        ponte.chamar("empresa_salvar", {"e": {"nome_fantasia": "Assistência do Recife"}})
        ponte.chamar("auth_criar_admin", {"nome": "Ana Admin", "login": "admin",
                                          "senha": "admin123"})
        ponte.chamar("catalogo_salvar", {"x": {
            "tipo": "produto", "nome": "Película de vidro 3D premium", "preco": 2500,
            "codigo_barras": "7890000000048", "controla_estoque": True, "comissionavel": False,
            "ativo": True, "estoque_inicial": 40}})
    finally:
        ponte.parar()


def renderizadores(programa):
    """The page engine's render processes under the program: forked by its zygote, they keep the
    zygote's command line (a zygote's child that is one too)."""
    tipos = {}
    pais = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                linha = f.read().split(b"\0")
            with open(f"/proc/{pid}/stat") as f:
                pais[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        tipos[int(pid)] = next((a for a in linha if a.startswith(b"--type=")), b"")

    def sob_o_programa(pid):
        for _ in range(8):
            pid = pais.get(pid)
            if pid == programa.processo.pid:
                return True
            if pid is None:
                return False
        return False
    return [pid for pid, tipo in tipos.items()
            if (tipo == b"--type=renderer" or
                (tipo == b"--type=zygote" and tipos.get(pais.get(pid)) == b"--type=zygote"))
            and sob_o_programa(pid)]


def matar_pagina(programa):
    """kill -9 of every render process of the program; answers how many."""
    pids = renderizadores(programa)
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return len(pids)


def entrar(d):
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zantu OS$",
                    "windowactivate"], capture_output=True, timeout=15)
    time.sleep(0.5)
    if not verificar(bool(esperar(lambda: d.js("!!document.querySelector('input[type=password]')"),
                                  30)), "a tela de entrada aparece"):
        return False
    d.campo("Usuário", "admin", esperado=False)
    d.teclas("Tab")
    d.digitar("admin123")
    d.teclas("Return")
    return verificar(bool(d.ver("Olá, Ana", 30)), "o início aparece")


def pagina_de_novo(programa, segundos):
    """The program's page over DevTools once it is there again (the old target is gone)."""
    def alvo():
        try:
            dt = programa.pagina()
            if dt:
                # A page whose process is gone answers nothing: asked again soon.
                dt.s.settimeout(2)
            if dt and dt.avaliar("document.readyState") == "complete" and \
                    dt.avaliar("!!document.getElementById('root')?.childElementCount"):
                return dt
        except (OSError, RuntimeError):
            return None
        return None
    return esperar(alvo, segundos, 0.1)


def venda_em_voo(base):
    """A sale pressed and the page's process killed before its answer was drawn."""
    semear_loja(base)
    programa = ProgramaBase(PROGRAMA, SAIDA, base, "ciclo-recarga")
    try:
        dt = programa.pagina()
        if not verificar(dt is not None, "a página abriu"):
            return
        d = Dia(dt, SAIDA_CICLO)
        d.ajuda()
        if not entrar(d):
            return
        d.menu("Venda balcão")
        d.digitar("7890000000048")
        d.teclas("Return")
        time.sleep(0.8)
        d.escolher("Forma", "PIX")
        d.teclas("Return")
        if not verificar(bool(esperar(lambda: d.foco() == "button:Finalizar venda", 10, 0.1)),
                         "o foco vai a \"Finalizar venda\""):
            return
        # The press, and the page's own thread held right after it sent the sale: its answer
        # comes to a page that never draws it, as when the process dies at that instant.
        dt.avaliar("document.activeElement.click(); setTimeout(() => { const fim = Date.now() + "
                   "60000; while (Date.now() < fim); }, 0); 1")
        time.sleep(0.7)
        inicio = time.monotonic()
        verificar(matar_pagina(programa) > 0, "o processo da página é morto (kill -9)")
        dt2 = pagina_de_novo(programa, 15)
        volta = time.monotonic() - inicio
        medida(f"a página morta com uma venda em voo volta em {volta:.1f} s")
        if not verificar(dt2 is not None and volta <= 5, f"a página volta em até 5 s ({volta:.1f} s)"):
            return
        d = Dia(dt2, SAIDA_CICLO)
        d.ajuda()
        verificar(bool(d.ver("A tela foi recarregada porque tinha parado.", 5)),
                  "uma linha diz que a tela foi recarregada")
        d.foto("recarregada")
        verificar("recarregada" not in (dt2.avaliar("location.href") or ""),
                  "a marca sai do endereço da página")
        # As after a restart, the clerk logs in again and is told what the dead page never drew.
        if not entrar(d):
            return
        contada = d.ver("foi registrada (Venda nº 1)", 15)
        texto = d.texto()
        verificar(bool(contada) and texto.count("foi registrada (Venda nº 1)") == 1,
                  "\"Pedidos sem resposta\" conta a venda uma vez, com o número")
        d.foto("venda-contada")
        print("contado: " + " | ".join(l for l in texto.splitlines() if "registrada" in l),
              flush=True)
        # Read and closed, it is told no more: not after another load of the page either.
        d.teclas("Escape")
        time.sleep(0.5)
        dt2.avaliar("location.reload(); 1")
        dt3 = pagina_de_novo(programa, 15)
        if dt3:
            time.sleep(3)
            verificar("Venda nº 1" not in (dt3.avaliar("document.body.innerText") or ""),
                      "a venda lida não é contada de novo")
        pagina_que_morre(programa)
    finally:
        codigo, texto = programa.encerrar()
        verificar(codigo == 0, f"o programa termina com código 0 (obtido {codigo})")
        for linha in texto.splitlines():
            if "tela" in linha:
                print("  stderr: " + linha, flush=True)


def pagina_que_morre(programa):
    """Killed again and again: three loads by itself within two minutes, then the window's message
    and no fourth, until its button."""
    for n in range(2):
        if not verificar(bool(esperar(lambda: renderizadores(programa), 10, 0.1)),
                         "a página tem o seu processo"):
            return
        matar_pagina(programa)
        verificar(pagina_de_novo(programa, 15) is not None, f"a página volta ({n + 2}ª morte)")
    esperar(lambda: renderizadores(programa), 10, 0.1)
    matar_pagina(programa)
    time.sleep(4)
    verificar(not renderizadores(programa), "a quarta morte em dois minutos não recarrega")
    caminho = os.path.join(SAIDA_CICLO, "tela-parou.png")
    j = janela("Zantu OS")
    foto(caminho, j[0] if j else None)
    print(f"foto {caminho}", flush=True)
    # The message's button: the one light area about the window's middle taller than a line of
    # its text.
    x = j[2] + j[4] // 2
    pixels = Pixels()
    claros = [y for y in range(j[3] + j[5] // 2 - 100, j[3] + j[5] // 2 + 150)
              if min(pixels.cor(x - 30, y)) > 200]
    faixas = []
    for y in claros:
        # The button's own label breaks its light into bands a few pixels apart.
        if faixas and y - faixas[-1][1] <= 5:
            faixas[-1][1] = y
        else:
            faixas.append([y, y])
    botao = max(faixas, key=lambda f: f[1] - f[0], default=None)
    if not verificar(bool(botao) and botao[1] - botao[0] >= 10, "acha o botão da mensagem"):
        return
    clicar_em(x, (botao[0] + botao[1]) // 2)
    verificar(pagina_de_novo(programa, 15) is not None,
              "o botão \"Carregar a tela de novo\" traz a página")


# The installed program at the same path, as a package leaves it: asked its version, it says a
# newer one; started, it is this build (the new program on the same data), its page on a port of
# its own (the ending program may hold the first a moment longer than the data folder).
INSTALADO = """#!/bin/sh
if [ "$1" = --version ]; then echo "Zantu OS 99.0.0"; exit 0; fi
ZANTU_TESTE_SUCESSOR=1 QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:{porta} exec "{real}" "$@"
"""


def canal(base, pedido):
    """One request on the program's local channel (what a second start asks); its answer line."""
    caminho = os.path.join(base, "dados", "Zantu OS", "zantu-os.canal")
    with socket.socket(socket.AF_UNIX) as s:
        s.settimeout(5)
        s.connect(caminho)
        s.sendall(pedido.encode() + b"\n")
        resposta = b""
        while b"\n" not in resposta:
            parte = s.recv(128)
            if not parte:
                break
            resposta += parte
    return resposta.decode(errors="replace").strip()


def versao_instalada(base):
    pasta = tempfile.mkdtemp(prefix="zantu-bin-")
    copia = os.path.join(pasta, "zantu-os")
    shutil.copy2(PROGRAMA, copia)
    semear_loja(base)
    programa = ProgramaBase(copia, SAIDA, base, "ciclo-versao")
    sucessor = None
    try:
        dt = programa.pagina()
        if not verificar(dt is not None, "a página abriu (programa de uma pasta temporária)"):
            return
        versao = subprocess.run([PROGRAMA, "--version"], capture_output=True,
                                text=True).stdout.split()[-1]
        # A start of another version asks the running one its version first.
        verificar(canal(base, "versao") == f"ok {versao}",
                  f"o programa aberto diz a sua versão a um novo início ({versao})")
        time.sleep(3)
        porta_sucessor = porta_livre()
        novo = copia + ".dpkg-new"
        with open(novo, "w") as f:
            f.write(INSTALADO.format(real=os.path.abspath(PROGRAMA), porta=porta_sucessor))
        os.chmod(novo, 0o755)
        instalado_em = time.monotonic()
        os.rename(novo, copia)

        def avisado():
            with open(programa.stderr, errors="replace") as f:
                return "uma versão nova do programa foi instalada: 99.0.0" in f.read()
        ok = esperar(avisado, 20, 0.1)
        medida(f"a versão instalada é vista em {time.monotonic() - instalado_em:.1f} s")
        if not verificar(bool(ok), "o programa vê a versão nova instalada"):
            return
        time.sleep(0.5)
        j = janela("Zantu OS")
        caminho = os.path.join(SAIDA_CICLO, "versao-nova.png")
        foto(caminho, j[0] if j else None)
        print(f"foto {caminho}", flush=True)
        # The bar's button stands at its right end, at the top of the window.
        x, y, largura = j[2], j[3], j[4]
        clicar_em(x + largura - 110, y + 20)
        try:
            codigo = programa.processo.wait(60)
        except subprocess.TimeoutExpired:
            codigo = None
        verificar(codigo == 0, f"o botão encerra este programa como \"Sair\" (código {codigo})")

        def novo_programa():
            for pid in os.listdir("/proc"):
                if not pid.isdigit() or int(pid) == programa.processo.pid:
                    continue
                try:
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        ambiente = f.read().split(b"\0")
                    exe = os.readlink(f"/proc/{pid}/exe")
                except OSError:
                    continue
                if b"ZANTU_TESTE_SUCESSOR=1" in ambiente and \
                        f"ProgramData={base}/dados".encode() in ambiente and \
                        os.path.samefile(exe, PROGRAMA):
                    return int(pid)
            return None
        sucessor = esperar(novo_programa, 30, 0.2)
        if not verificar(bool(sucessor), "o programa instalado abre nos mesmos dados"):
            return
        programa.porta = porta_sucessor
        dt2 = pagina_de_novo(programa, 60)
        if verificar(dt2 is not None, "a página do programa novo abre"):
            d = Dia(dt2, SAIDA_CICLO)
            d.ajuda()
            verificar(bool(esperar(lambda: dt2.avaliar(
                "!!document.querySelector('input[type=password]')"), 30)),
                "o programa novo abre a entrada da mesma loja")
            d.foto("programa-novo")
            # A start of a newer version asks it to end: it ends as "Sair" does and opens nothing
            # (the start that asked opens the folder once it is free).
            verificar(canal(base, "trocar 99.0.1") == "ok", "o pedido de troca é atendido")
            verificar(bool(esperar(lambda: not os.path.exists(f"/proc/{sucessor}"), 60, 0.2)),
                      "o programa pedido termina")
            time.sleep(2)
            verificar(novo_programa() is None, "e nenhum outro abre no lugar dele")
            sucessor = None
    finally:
        if programa.processo.poll() is None:
            programa.encerrar()
        else:
            programa.fim(5)
        if sucessor:
            os.kill(sucessor, signal.SIGTERM)
            esperar(lambda: not os.path.exists(f"/proc/{sucessor}"), 60, 0.2)
        shutil.rmtree(pasta, ignore_errors=True)


def main():
    faltam = [p for p in ("xdotool", "openbox", "import") if not shutil.which(p)]
    if not os.environ.get("DISPLAY") or faltam:
        print(f"pulado: sem servidor X ou sem {faltam}", flush=True)
        return 77
    os.makedirs(SAIDA_CICLO, exist_ok=True)
    wm = gerenciador_de_janelas()
    try:
        for parte in (venda_em_voo, versao_instalada):
            base = tempfile.mkdtemp(prefix="zantu-ciclo-")
            try:
                parte(base)
            finally:
                shutil.rmtree(base, ignore_errors=True)
    finally:
        if wm:
            wm.terminate()
            wm.wait(10)
    print(f"{len(falhas)} falhas", flush=True)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
