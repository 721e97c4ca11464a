#!/usr/bin/env python3
"""One commit, one package: the page built again gives the same files, and the program and its
package built again in a second folder (the page's files touched in between, as every page build
rewrites them) give the same .deb byte for byte. Where they differ, it says which files of the
package do.

usage: reproducao_teste.py <build folder of the package's program> <package folder>
Run with SOURCE_DATE_EPOCH set as make pacote sets it (make pacote-teste does).
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

ARVORE = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def resumo(caminho):
    return hashlib.sha256(open(caminho, "rb").read()).hexdigest()


def arvore_resumida(pasta):
    return {os.path.relpath(os.path.join(d, a), pasta): resumo(os.path.join(d, a))
            for d, _, nomes in os.walk(pasta) for a in nomes}


def conteudo_deb(deb, destino):
    """The package's files, unpacked, and its control members, each by its digest."""
    subprocess.run(["dpkg-deb", "-R", deb, destino], check=True)
    return arvore_resumida(destino)


def diferencas(a, b):
    return sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))


def main():
    construcao, pasta_pacote = (os.path.abspath(p) for p in sys.argv[1:3])
    if not os.environ.get("SOURCE_DATE_EPOCH"):
        print("FALHA: SOURCE_DATE_EPOCH não está definida (make pacote-teste a define)")
        return 1
    falhas = 0
    inicio = time.monotonic()
    versao = open(os.path.join(construcao, "pacote", "versao")).read().strip()
    arquitetura = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                 text=True).stdout.strip()
    nome = f"zantu-os_{versao}_{arquitetura}.deb"

    with tempfile.TemporaryDirectory(prefix="zantu-os-reproducao-") as temporaria:
        # The page: a second build into another folder gives the same files.
        pagina = os.path.join(temporaria, "dist")
        subprocess.run(["npx", "vite", "build", "--outDir", pagina, "--emptyOutDir", "--logLevel",
                        "error"], cwd=os.path.join(ARVORE, "ui"), check=True,
                       env=dict(os.environ, ZANTU_VERSAO=versao if versao else ""))
        dist = os.path.join(ARVORE, "ui", "dist")
        difere = diferencas(arvore_resumida(dist), arvore_resumida(pagina))
        if difere:
            falhas += 1
            print(f"FALHA: a página construída de novo difere em {difere}")
        # Every page build rewrites its files: their times must not reach the package.
        agora = time.time()
        for d, _, nomes in os.walk(dist):
            for a in nomes:
                os.utime(os.path.join(d, a), (agora, agora))

        segunda = os.path.join(ARVORE, "build", "programa-reproducao")
        pacote2 = os.path.join(temporaria, "pacote")
        shutil.rmtree(segunda, ignore_errors=True)
        subprocess.run(["cmake", "--preset", "programa", "-B", segunda, f"-DZANTU_VERSAO={versao}",
                        "--log-level=WARNING"], cwd=ARVORE, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", segunda, "-j", os.environ.get("JOBS", "6")],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cpack", "-B", pacote2], cwd=segunda, check=True, stdout=subprocess.DEVNULL)
        primeiro, outro = os.path.join(pasta_pacote, nome), os.path.join(pacote2, nome)
        if open(primeiro, "rb").read() != open(outro, "rb").read():
            falhas += 1
            difere = diferencas(conteudo_deb(primeiro, os.path.join(temporaria, "a")),
                                conteudo_deb(outro, os.path.join(temporaria, "b")))
            print(f"FALHA: duas construções do mesmo commit dão pacotes diferentes "
                  f"({resumo(primeiro)[:16]} e {resumo(outro)[:16]}); diferem: "
                  f"{difere or 'só os tempos e a ordem dentro do pacote'}")
        shutil.rmtree(segunda, ignore_errors=True)
    segundos = time.monotonic() - inicio
    print(f"reprodução: {'tudo certo' if not falhas else f'{falhas} falha(s)'} "
          f"(a segunda construção levou {segundos:.0f} s)")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
