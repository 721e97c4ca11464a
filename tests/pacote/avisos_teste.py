#!/usr/bin/env python3
"""The package's copyright file carries the notice of every library compiled into the program:
each library the build finds (find_package, pkg_check_modules) is told in pacote/bibliotecas; each
one compiled in ("embutida") has its paragraph in pacote/copyright, whose licence has its text
there; and the program's link line (build.ninja) holds no static library of somebody else's that
the table does not tell.

usage: avisos_teste.py <source tree> <build folder>
"""
import os
import re
import sys


def tabela(arvore):
    linhas = open(os.path.join(arvore, "pacote/bibliotecas")).read().splitlines()
    return {c[0]: c[1:] for c in (l.split() for l in linhas) if c and not c[0].startswith("#")}


def encontradas(arvore):
    """Every library a CMakeLists.txt of the tree finds, by the name it is found by (pkg-config's
    module names for pkg_check_modules)."""
    nomes = {}
    for pasta, subpastas, arquivos in os.walk(arvore):
        subpastas[:] = [s for s in subpastas if s not in ("build", "node_modules", ".git")]
        for nome in arquivos:
            if nome != "CMakeLists.txt" and not nome.endswith(".cmake"):
                continue
            caminho = os.path.join(pasta, nome)
            texto = re.sub(r"#[^\n]*", "", open(caminho).read())
            for achado in re.finditer(r"find_package\(\s*([\w.+-]+)", texto):
                nomes.setdefault(achado[1], os.path.relpath(caminho, arvore))
            for achado in re.finditer(r"pkg_check_modules\(([^)]*)\)", texto):
                palavras = achado[1].split()[1:]
                for modulo in palavras:
                    if modulo not in ("REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH",
                                      "NO_CMAKE_ENVIRONMENT_PATH"):
                        nomes.setdefault(re.split(r"[<>=]", modulo)[0], os.path.relpath(caminho, arvore))
    return nomes


def paragrafos(copyright):
    blocos = [b for b in copyright.split("\n\n") if b.strip()]
    arquivos, licencas = {}, set()
    for bloco in blocos:
        campos = dict(re.findall(r"(?m)^([A-Za-z-]+): ?(.*)$", bloco))
        if "Files" in campos:
            for padrao in campos["Files"].split():
                arquivos[padrao] = campos.get("License", "")
        elif "License" in campos and "\n " in bloco:
            licencas.add(campos["License"])
    return arquivos, licencas


def estaticas_do_programa(construcao):
    """The static archives on zantu-os's link line, outside the project's own."""
    ninja = open(os.path.join(construcao, "build.ninja")).read()
    achado = re.search(r"(?ms)^build zantu-os: .*?^  LINK_LIBRARIES = ([^\n]*)", ninja)
    if not achado:
        return None
    return sorted({os.path.basename(a) for a in achado[1].split()
                   if a.endswith(".a") and not os.path.basename(a).startswith("libzantu_")})


def main():
    arvore, construcao = sys.argv[1:3]
    falhas = []
    lista = tabela(arvore)
    for nome, onde in sorted(encontradas(arvore).items()):
        if nome not in lista:
            falhas.append(f"{onde} procura {nome}, que pacote/bibliotecas não diz se o programa "
                          "leva (embutida, ligada ou fora)")
    arquivos, licencas = paragrafos(open(os.path.join(arvore, "pacote/copyright")).read())
    for nome, (tipo, *resto) in sorted(lista.items()):
        if tipo not in ("embutida", "ligada", "fora"):
            falhas.append(f"pacote/bibliotecas: {nome} é \"{tipo}\" (embutida, ligada ou fora)")
        if tipo != "embutida":
            continue
        padrao = resto[0] if resto else ""
        if padrao not in arquivos:
            falhas.append(f"{nome} é compilada no programa e pacote/copyright não tem o parágrafo "
                          f"\"Files: {padrao}\" com o seu aviso")
        elif arquivos[padrao] not in licencas:
            falhas.append(f"pacote/copyright: a licença \"{arquivos[padrao]}\" de {nome} não tem o "
                          "seu texto")
    estaticas = estaticas_do_programa(construcao)
    if estaticas is None:
        falhas.append(f"{construcao}/build.ninja não tem a ligação do zantu-os")
    for arquivo in estaticas or []:
        if lista.get(arquivo, [""])[0] != "embutida":
            falhas.append(f"o zantu-os liga a biblioteca estática {arquivo}: diga-a em "
                          "pacote/bibliotecas como embutida, com o seu aviso em pacote/copyright")
    for falha in falhas:
        print(f"FALHA: {falha}")
    print(f"{len(falhas)} falha(s)" if falhas else "avisos: tudo certo")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
