#!/usr/bin/env python3
"""The program started under the system's administrator account with the page engine's sandbox on:
it tells in Portuguese what to do, on standard error and, where there is a display, in a message
box, and ends before it takes or touches the data folder.

usage: xvfb-run -a administrador_teste.py <zantu-os> <output folder>
Skipped (77) when the test does not run as root.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from apoio import esperar, falhas, foto, janela, teclas, verificar  # noqa: E402

TEXTO = "O Zantu OS não abre na conta de administrador do sistema (root)"


def ambiente(base, com_tela):
    env = {k: v for k, v in os.environ.items()
           if k not in ("QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS")}
    env.update(ProgramData=os.path.join(base, "dados"), HOME=os.path.join(base, "casa"),
               ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0")
    if not com_tela:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return env


def main():
    if os.geteuid() != 0:
        print("o teste só vale para a conta root")
        return 77
    programa, saida = sys.argv[1], sys.argv[2]

    with tempfile.TemporaryDirectory() as base:
        r = subprocess.run([programa], env=ambiente(base, False), capture_output=True, text=True,
                           timeout=120)
        verificar(r.returncode == 2, f"sem tela: termina com o código 2 (deu {r.returncode})")
        verificar(TEXTO in r.stderr, "sem tela: diz o que fazer na saída de erros")
        verificar("QTWEBENGINE_DISABLE_SANDBOX=1" in r.stderr, "sem tela: nomeia a variável")
        verificar("Running as root" not in r.stderr, "sem tela: nenhuma linha do motor em inglês")
        verificar(not os.path.exists(os.path.join(base, "dados")), "a pasta de dados não é criada")

    with tempfile.TemporaryDirectory() as base:
        p = subprocess.Popen([programa], env=ambiente(base, True), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        caixa = esperar(lambda: janela("Zantu OS"), 60)
        if verificar(bool(caixa), "com tela: a caixa de mensagem aparece"):
            foto(os.path.join(saida, "zantu-os-administrador.png"), caixa[0])
            subprocess.run(["xdotool", "windowactivate", "--sync", caixa[0]],
                           capture_output=True)
            teclas("Return")
        try:
            _, erro = p.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            _, erro = p.communicate()
        verificar(p.returncode == 2, f"com tela: termina com o código 2 (deu {p.returncode})")
        verificar(TEXTO in erro, "com tela: também diz na saída de erros")

    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
