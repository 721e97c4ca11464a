#!/usr/bin/env python3
"""The program's options and its start without a display: --version and --help answer without a
display and under any account (root with the page engine's sandbox on included); an unknown
option is told the GNU way (the Portuguese line, --help's hint) with code 2; without DISPLAY or
WAYLAND_DISPLAY, with a DISPLAY where no X server answers, or with only a WAYLAND_DISPLAY and no
Qt Wayland plugin, the program says in Portuguese why it cannot open and ends with code 2, before it
touches the data folder and never with Qt's own abort.

usage: opcoes_teste.py <zantu-os> <version>
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from apoio import falhas, verificar  # noqa: E402

SEM_TELA = ("O Zantu OS precisa da tela de uma área de trabalho e não encontrou nenhuma (DISPLAY e "
            "WAYLAND_DISPLAY vazias): abra-o pelo menu de aplicativos da sessão gráfica, ou indique "
            "a tela, por exemplo DISPLAY=:0 zantu-os.\n")


def rodar(programa, base, argumentos, sandbox_desligado, **extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                        "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS")}
    env.update(ProgramData=os.path.join(base, "dados"), HOME=os.path.join(base, "casa"),
               ASAN_OPTIONS="detect_leaks=0", **extra)
    if sandbox_desligado:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return subprocess.run([programa, *argumentos], env=env, capture_output=True, text=True,
                          timeout=120)


def main():
    programa, versao = sys.argv[1], sys.argv[2]
    ajuda = lambda saida: saida.startswith("Uso: zantu-os [--minimizado]\n") and all(
        o in saida for o in ("--minimizado", "--version", "--help", "-h"))
    casos = [
        (["--version"], lambda saida: saida == f"Zantu OS {versao}\n"),
        (["--help"], ajuda),
        (["-h"], ajuda),
        (["--minimizado", "--help"], ajuda),
    ]
    for argumentos, esperado in casos:
        for sandbox_desligado in (False, True):
            with tempfile.TemporaryDirectory() as base:
                r = rodar(programa, base, argumentos, sandbox_desligado)
                nome = " ".join(argumentos) + (" (sandbox desligado)" if sandbox_desligado else "")
                verificar(r.returncode == 0 and esperado(r.stdout) and r.stderr == "",
                          f"{nome}: responde sem tela e termina com 0 "
                          f"(código {r.returncode}, {r.stdout[:60]!r} {r.stderr[:200]!r})")
                verificar(not os.path.exists(os.path.join(base, "dados")),
                          f"{nome}: não cria a pasta de dados")

    # A display number no X server listens on.
    livre = next(n for n in range(98, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    desconhecida = lambda opcao: (f"zantu-os: opção desconhecida: {opcao}\n"
                                  'Use "zantu-os --help" para ver as opções.\n')
    casos = [
        ("sem tela", [], {}, lambda e: e == SEM_TELA),
        ("sem tela", ["--minimizado"], {}, lambda e: e == SEM_TELA),
        (f"DISPLAY=:{livre}", [], {"DISPLAY": f":{livre}"},
         lambda e: e.startswith(f"O Zantu OS não conseguiu abrir a tela DISPLAY=:{livre}: nenhum "
                                "servidor gráfico respondeu nela")),
        ("Wayland sem o plugin", [], {"WAYLAND_DISPLAY": "wayland-0"},
         lambda e: e.startswith("O Zantu OS não conseguiu abrir a tela desta sessão Wayland "
                                "(WAYLAND_DISPLAY=wayland-0)") and "DISPLAY está vazia" in e),
        ("opção desconhecida", ["--opcao"], {}, lambda e: e == desconhecida("--opcao")),
        ("opção desconhecida", ["--minimizado", "-x"], {"DISPLAY": f":{livre}"},
         lambda e: e == desconhecida("-x")),
        # Qt's options and the engine's, after --webEngineArgs, are not the program's to refuse:
        # past them it is the display that is missing.
        ("sem tela", ["-style", "fusion", "--reverse", "--webEngineArgs", "--qualquer"], {},
         lambda e: e == SEM_TELA),
        ("argumento", ["pedido.txt"], {}, lambda e: e.startswith("zantu-os: argumento inesperado: "
                                                                 "pedido.txt\n")),
    ]
    for nome, argumentos, extra, esperado in casos:
        with tempfile.TemporaryDirectory() as base:
            r = rodar(programa, base, argumentos, True, **extra)
            verificar(r.returncode == 2 and esperado(r.stderr) and r.stdout == "",
                      f"{nome} {argumentos}: a linha em português e o código 2 "
                      f"(código {r.returncode}, {r.stderr[:300]!r})")
            verificar(not os.path.exists(os.path.join(base, "dados")),
                      f"{nome} {argumentos}: não cria a pasta de dados")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
