#!/usr/bin/env python3
"""The Debian package as a clean machine meets it: lintian finds nothing that is not overridden with
its reason, the desktop entry and the AppStream metadata validate, the package holds exactly its
files (the icon at every size from its one drawing), apt resolves its dependencies here, the version
is one everywhere, and the program unpacked from it starts from its desktop entry's command under
Xvfb, with its window, its icon at every size, its WM_CLASS as the entry says and its first-run screen, while the
source and build tree are hidden from it (a mount namespace lays an empty folder over the tree).

usage: xvfb-run -a pacote_teste.py <build folder of the package's program> <package folder> <output folder>
"""
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programa"))
from apoio import Programa, esperar, falhas, janela, verificar  # noqa: E402
from cliente_x import ClienteX, tamanhos_icone  # noqa: E402

ARVORE = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ID = "com.brisquel.os"


def rodar(*comando, **kw):
    return subprocess.run(comando, capture_output=True, text=True, **kw)


def versao_do_projeto():
    texto = open(os.path.join(ARVORE, "CMakeLists.txt")).read()
    return re.search(r"project\(zantu_os VERSION ([0-9.]+)", texto)[1]


def lado_png(caminho):
    with open(caminho, "rb") as f:
        cabeca = f.read(24)
    return struct.unpack(">II", cabeca[16:24])


def arquivos_do_pacote(deb):
    linhas = rodar("dpkg-deb", "-c", deb).stdout.splitlines()
    return sorted(l.split()[-1][len("./"):] for l in linhas if not l.startswith("d"))


ESPERADOS = sorted(
    ["usr/bin/zantu-os", f"usr/share/applications/{ID}.desktop",
     f"usr/share/metainfo/{ID}.metainfo.xml", "usr/share/doc/zantu-os/copyright",
     "usr/share/doc/zantu-os/changelog.gz", "usr/share/man/man1/zantu-os.1.gz",
     f"usr/share/icons/hicolor/scalable/apps/{ID}.svg"] +
    [f"usr/share/icons/hicolor/{n}x{n}/apps/{ID}.png" for n in (32, 48, 64, 128, 256, 512)])


def conferir_pacote(deb, raiz, versao):
    campos = {c: rodar("dpkg-deb", "-f", deb, c).stdout.strip()
              for c in ("Package", "Version", "Architecture", "Depends", "Recommends")}
    verificar(campos["Package"] == "zantu-os" and campos["Version"] == versao,
              f"o pacote é zantu-os {versao} ({campos['Package']} {campos['Version']})")
    dependencias = campos["Depends"]
    for nome in ("libqt6webenginecore6", "libqt6webenginecore6-bin", "libsqlite3-0", "qt6-qpa-plugins",
                 "qt6-translations-l10n", "fonts-dejavu-core", "fonts-symbola", "xdg-utils"):
        verificar(re.search(rf"(^|, ){re.escape(nome)}( |,|$)", dependencias) is not None,
                  f"Depends nomeia {nome}")
    verificar("pkexec" in campos["Recommends"], "Recommends nomeia o pkexec (o firewall)")

    lista = arquivos_do_pacote(deb)
    verificar(lista == ESPERADOS, "o pacote tem exatamente os seus arquivos"
              + ("" if lista == ESPERADOS else f": {sorted(set(lista) ^ set(ESPERADOS))}"))

    r = rodar("lintian", "--fail-on", "error,warning", "--display-info", deb)
    print(r.stdout, end="")
    verificar(r.returncode == 0, "o lintian não acha erro nem aviso sem a sua razão")

    subprocess.run(["dpkg-deb", "-x", deb, raiz], check=True)
    entrada = os.path.join(raiz, f"usr/share/applications/{ID}.desktop")
    r = rodar("desktop-file-validate", entrada)
    verificar(r.returncode == 0 and not r.stdout.strip(), f"a entrada do menu é válida {r.stdout}")
    metainfo = os.path.join(raiz, f"usr/share/metainfo/{ID}.metainfo.xml")
    r = rodar("appstreamcli", "validate", "--no-net", metainfo)
    verificar(r.returncode == 0, f"os metadados AppStream são válidos {r.stdout if r.returncode else ''}")

    r = rodar("apt-get", "install", "--simulate", "--no-install-recommends", os.path.abspath(deb))
    removidos = [l for l in r.stdout.splitlines() if l.startswith("Remv ")]
    verificar(r.returncode == 0 and not removidos,
              f"o apt resolve as dependências sem remover nada {r.stderr.strip()} {removidos}")

    programa = os.path.join(raiz, "usr/bin/zantu-os")
    dinamica = rodar("readelf", "-d", programa).stdout
    verificar("RPATH" not in dinamica and "RUNPATH" not in dinamica,
              "o programa não procura bibliotecas fora do sistema (sem RPATH nem RUNPATH)")
    verificar(ARVORE.encode() not in open(programa, "rb").read(),
              "o programa não guarda nenhum caminho da árvore de fontes")

    for n in (32, 48, 64, 128, 256, 512):
        png = os.path.join(raiz, f"usr/share/icons/hicolor/{n}x{n}/apps/{ID}.png")
        verificar(lado_png(png) == (n, n), f"o ícone de {n}x{n} tem {n} × {n} pixels")
    return entrada, programa


def conferir_fontes_e_textos(raiz, programa, versao):
    """One version everywhere, the manual beside the options, the notices beside the page's code,
    and the tree's icon files drawn from its SVG."""
    sem_tela = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    r = rodar(programa, "--version", env=sem_tela, timeout=60)
    verificar(r.returncode == 0 and r.stdout == f"Zantu OS {versao}\n",
              f"zantu-os --version responde \"Zantu OS {versao}\" sem tela ({r.stdout!r})")
    ajuda = rodar(programa, "--help", env=sem_tela, timeout=60)
    verificar(ajuda.returncode == 0 and "Opções:" in ajuda.stdout, "zantu-os --help, sem tela")

    projeto = versao_do_projeto()
    changelog = gzip.open(os.path.join(raiz, "usr/share/doc/zantu-os/changelog.gz"), "rt").read()
    verificar(changelog.startswith(f"zantu-os ({projeto}) "),
              f"o changelog começa pela versão do projeto, {projeto}")
    # The page the program embeds, as make pacote built it: the one version it names is the
    # program's (its build takes it from ZANTU_VERSAO, else from the project's).
    pasta_pagina = os.path.join(ARVORE, "ui/dist/assets")
    codigo = "".join(open(os.path.join(pasta_pagina, nome), encoding="utf-8").read()
                     for nome in os.listdir(pasta_pagina) if nome.endswith(".js"))
    outras = set(re.findall(r"[\"']([0-9]+\.[0-9]+\.[0-9]+)[\"']", codigo)) - {versao}
    verificar((f'"{versao}"' in codigo or f"'{versao}'" in codigo) and not outras,
              f"a página embutida diz a versão do programa, {versao}, e nenhuma outra "
              f"(ui/dist: {sorted(outras)})")
    metainfo = open(os.path.join(raiz, f"usr/share/metainfo/{ID}.metainfo.xml")).read()
    verificar(re.search(r'<release version="([^"]+)"', metainfo)[1] == projeto,
              "o primeiro lançamento dos metadados é a versão do projeto")

    manual = gzip.open(os.path.join(raiz, "usr/share/man/man1/zantu-os.1.gz"), "rt").read()
    verificar(f'"Zantu OS {versao}"' in manual.splitlines()[0], "o manual diz a versão do programa")
    opcoes_ajuda = set(re.findall(r"(?m)^  (-[-a-z]+)(?:, (-[a-z]))?", ajuda.stdout))
    opcoes_ajuda = {o for par in opcoes_ajuda for o in par if o}
    opcoes_manual = set(re.findall(r"(?<![a-z\\])((?:\\-){1,2}[a-z]+)", manual))
    opcoes_manual = {o.replace("\\-", "-") for o in opcoes_manual}
    verificar(opcoes_ajuda and opcoes_ajuda <= opcoes_manual,
              f"o manual explica cada opção da ajuda {sorted(opcoes_ajuda - opcoes_manual)}")

    copyright = open(os.path.join(raiz, "usr/share/doc/zantu-os/copyright")).read()
    pacote_ui = json.load(open(os.path.join(ARVORE, "ui/package.json")))
    debian = {"MIT": "Expat", "OFL-1.1": "OFL-1.1"}
    # What the page's build bundles: its run-time packages, and vite's module-preload helper.
    for nome in [*pacote_ui["dependencies"], "vite"]:
        licenca = json.load(open(os.path.join(ARVORE, "ui/node_modules", nome, "package.json")))["license"]
        paragrafo = re.search(rf"(?m)^Files: ui/node_modules/{re.escape(nome)}/\*\n(?:[^\n]+\n)*", copyright)
        verificar(paragrafo is not None and f"License: {debian.get(licenca, licenca)}\n" in paragrafo[0],
                  f"o copyright traz o aviso de {nome} ({licenca})")

    with tempfile.TemporaryDirectory() as pasta:
        for arquivo, n in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
            desenhado = os.path.join(pasta, arquivo)
            subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), "-o", desenhado,
                            os.path.join(ARVORE, "icons/icon.svg")], check=True)
            r = rodar("compare", "-metric", "AE", "-fuzz", "2%",
                      os.path.join(ARVORE, "icons", arquivo), desenhado, "null:")
            verificar(r.stderr.strip() == "0", f"icons/{arquivo} é o desenho de icons/icon.svg ({r.stderr.strip()})")


def isolado():
    """The command prefix that runs the program with an empty folder laid over the tree, or None
    where no mount namespace can be made."""
    for prefixo in (["unshare", "-m"], ["unshare", "-rm"]):
        if rodar(*prefixo, "true").returncode == 0:
            return [*prefixo, "sh", "-c",
                    'mount -t tmpfs vazio "$0" && cd / && exec "$@"', ARVORE]
    return None


PRIMEIRO_USO = ("document.readyState === 'complete' && !!document.querySelector('.entrada') && "
                "document.body.innerText.includes('Bem-vindo ao Zantu OS')")


def conferir_programa(entrada, raiz, saida):
    campos = dict(l.split("=", 1) for l in open(entrada).read().splitlines() if "=" in l)
    comando = campos["Exec"].split()
    prefixo = isolado()
    if not verificar(prefixo is not None, "um espaço de montagem esconde a árvore do programa"):
        return
    base = tempfile.mkdtemp(prefix="zantu-os-pacote-")
    caminho = os.path.join(raiz, "usr/bin") + os.pathsep + os.environ.get("PATH", "")
    p = Programa(prefixo[0], saida, base, "pacote", *prefixo[1:], *comando,
                 ambiente={"PATH": caminho})
    try:
        dt = p.pagina()
        verificar(dt is not None and bool(esperar(lambda: dt.avaliar(PRIMEIRO_USO), 60)),
                  "o programa do pacote abre a tela do primeiro uso, sem ler a árvore")
        j = esperar(lambda: janela("Zantu OS"), 30)
        if verificar(j is not None, "a janela \"Zantu OS\" aparece"):
            classe = re.findall(r'"([^"]*)"', rodar("xprop", "-id", j[0], "WM_CLASS").stdout)
            verificar(campos["StartupWMClass"] in classe,
                      f"StartupWMClass={campos['StartupWMClass']} é o WM_CLASS da janela {classe}")
            tamanhos = tamanhos_icone(ClienteX(), j[0])
            verificar(tamanhos == [32, 48, 64, 128, 256, 512],
                      f"a janela tem o ícone em cada tamanho do tema, de 32 a 512 px ({tamanhos})")
            subprocess.run(["import", "-window", "root", os.path.join(saida, "zantu-os-pacote.png")])
    finally:
        codigo, texto = p.encerrar()
        shutil.rmtree(base, ignore_errors=True)
    if not verificar(codigo == 0, f"o programa do pacote termina com o código 0 (obtido {codigo})"):
        print(texto[-2000:])


def main():
    construcao, pasta_pacote, saida = sys.argv[1:4]
    versao = open(os.path.join(construcao, "pacote", "versao")).read().strip()
    arquitetura = rodar("dpkg", "--print-architecture").stdout.strip()
    deb = os.path.join(pasta_pacote, f"zantu-os_{versao}_{arquitetura}.deb")
    if not verificar(os.path.isfile(deb), f"make pacote fez {deb}"):
        return 1
    with tempfile.TemporaryDirectory(prefix="zantu-os-raiz-") as raiz:
        entrada, programa = conferir_pacote(deb, raiz, versao)
        conferir_fontes_e_textos(raiz, programa, versao)
        conferir_programa(entrada, raiz, saida)
    print(f"{len(falhas)} falha(s)" if falhas else "pacote: tudo certo")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
