#!/usr/bin/env python3
"""A start as a shop's desktop makes it, under Xvfb with a window manager: in a Wayland session
without Qt's Wayland plugin the program opens on the session's X server; while its data are held
(as a long update holds them) it shows a window that says they are being brought up to date; an
autostart entry a build folder's program wrote is written again for this program, with TryExec;
the window carries the icon at every size; a second start that hands over to it completes its
startup notification on the root window; nothing is written outside the data folder but the
autostart entry; and a start whose data cannot be opened says why in a message box and ends with
code 2.

usage: xvfb-run -a dbus-run-session inicio_teste.py <zantu-os> <output folder>
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from apoio import Programa, esperar, falhas, foto, gerenciador_de_janelas, janelas, verificar  # noqa: E402
from cliente_x import ClienteX, tamanhos_icone  # noqa: E402

PRIMEIRO_USO = ("document.readyState === 'complete' && !!document.querySelector('.entrada') && "
                "document.body.innerText.includes('Bem-vindo ao Zantu OS')")
LARGURA_AVISO = 440


def janelas_de(nome):
    return [j for j in janelas() if j[1] == nome]


def banco_preso(pasta_dados):
    """The shop's database held by another writer, as a long update of it holds it."""
    os.makedirs(pasta_dados, mode=0o700, exist_ok=True)
    conexao = sqlite3.connect(os.path.join(pasta_dados, "zevuruz.db"), isolation_level=None,
                              check_same_thread=False)
    conexao.execute("BEGIN EXCLUSIVE")
    conexao.execute("CREATE TABLE ocupado (x)")
    return conexao


def arquivos_em(pasta):
    return sorted(os.path.relpath(os.path.join(d, a), pasta)
                  for d, _, nomes in os.walk(pasta) for a in nomes)


def inicio_completo(programa, saida, base, cliente):
    dados = os.path.join(base, "dados", "Zantu OS")
    autostart = os.path.join(base, "config", "autostart", "zantu-os.desktop")
    os.makedirs(os.path.dirname(autostart))
    with open(autostart, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Zantu OS\n"
                "Exec=\"/home/ana/zantu/build/programa/zantu-os\" --minimizado\n"
                "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
    banco = banco_preso(dados)
    threading.Timer(4, banco.rollback).start()
    p = Programa(programa, saida, base, "inicio", ambiente={"WAYLAND_DISPLAY": "wayland-0",
                                                            "XDG_SESSION_TYPE": "wayland"})
    try:
        aviso = esperar(lambda: next((j for j in janelas_de("Zantu OS")
                                      if j[4] == LARGURA_AVISO), None), 4)
        if verificar(aviso is not None, "enquanto os dados estão presos, a janela que diz que eles "
                                        "estão sendo atualizados aparece"):
            foto(os.path.join(saida, "zantu-os-atualizando-dados.png"), aviso[0])
        dt = p.pagina()
        verificar(dt is not None and bool(esperar(lambda: dt.avaliar(PRIMEIRO_USO), 60)),
                  "numa sessão Wayland sem o plugin do Qt, o programa abre pelo servidor X "
                  "e mostra a tela do primeiro uso")
        verificar(not any(j[4] == LARGURA_AVISO for j in janelas_de("Zantu OS")),
                  "a janela da atualização dos dados fecha quando eles ficam prontos")
        principal = max(janelas_de("Zantu OS"), key=lambda j: j[4] * j[5], default=None)
        if principal:
            tamanhos = tamanhos_icone(cliente, principal[0])
            verificar(tamanhos == [32, 48, 64, 128, 256, 512],
                      f"a janela tem o ícone em cada tamanho de 32 a 512 ({tamanhos})")

        entrada = open(autostart).read()
        verificar(f'Exec="{programa}" --minimizado\n' in entrada and f"TryExec={programa}\n" in entrada,
                  f"o início com a sessão passa a abrir este programa, com TryExec ({entrada!r})")

        identificador = f"zantu-teste-{os.getpid()}_TIME0"
        ambiente = dict(os.environ, ProgramData=os.path.join(base, "dados"),
                        HOME=os.path.join(base, "casa"), XDG_CONFIG_HOME=os.path.join(base, "config"),
                        QTWEBENGINE_DISABLE_SANDBOX="1", ASAN_OPTIONS="detect_leaks=0",
                        DESKTOP_STARTUP_ID=identificador)
        segunda = subprocess.run([programa], env=ambiente,
                                 capture_output=True, text=True, timeout=120)
        verificar(segunda.returncode == 0, f"o segundo início passa a vez e termina com 0 "
                                           f"({segunda.returncode} {segunda.stderr[-300:]!r})")
        esperado = f'remove: ID="{identificador}"'
        verificar(bool(esperar(lambda: esperado in cliente.ler(), 5)),
                  f"o segundo início conclui a sua notificação de início na janela raiz "
                  f"({cliente.ler()})")
    finally:
        codigo, texto = p.encerrar()
    if not verificar(codigo == 0, f"o programa termina com o código 0 (obtido {codigo})"):
        print(texto[-2000:])
    fora = arquivos_em(os.path.join(base, "casa")) + [
        a for a in arquivos_em(os.path.join(base, "config")) if a != "autostart/zantu-os.desktop"]
    verificar(not fora, f"nada é gravado fora da pasta de dados, a não ser o início com a sessão {fora}")


def inicio_sem_dados(programa, saida, base):
    banco = banco_preso(os.path.join(base, "dados", "Zantu OS"))
    p = Programa(programa, saida, base, "inicio-falha")
    try:
        caixa = esperar(lambda: next((j for j in janelas_de("Zantu OS")
                                      if j[4] != LARGURA_AVISO), None), 60)
        if verificar(caixa is not None, "um início que não abre os dados mostra uma caixa de mensagem"):
            foto(os.path.join(saida, "zantu-os-dados-falharam.png"), caixa[0])
            subprocess.run(["xdotool", "windowactivate", "--sync", caixa[0], "key", "Return"])
        codigo, texto = p.fim(30)
    finally:
        banco.close()
    verificar(codigo == 2, f"e termina com o código 2 (obtido {codigo})")
    verificar("a configuração do aplicativo falhou" in texto, "e diz o motivo na saída de erros")


def main():
    programa, saida = os.path.abspath(sys.argv[1]), sys.argv[2]
    wm = gerenciador_de_janelas()
    cliente = ClienteX()
    for caso in (lambda base: inicio_completo(programa, saida, base, cliente),
                 lambda base: inicio_sem_dados(programa, saida, base)):
        base = tempfile.mkdtemp(prefix="zantu-os-inicio-")
        try:
            caso(base)
        finally:
            shutil.rmtree(base, ignore_errors=True)
    if wm:
        wm.terminate()
    print(f"{len(falhas)} falha(s)" if falhas else "início: tudo certo")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
