#!/usr/bin/env python3
"""The C++ layers, checked: which folder of src/ may include which, that no includes go round in a
circle, and where Qt may appear.

Every include of a project file under src/ is an edge from the including file's folder to the folder
of the file it names: `#include "..."` a path beside the including file or from src/, `#include <...>`
a path from src/ (src/ is on the include path, so `<rede/servidor.hpp>` names src/rede as surely as
the quoted form). The core grows upwards:
nucleo <- despacho <- servicos and rede; shell (the desktop program's Qt shell) stands on nucleo,
despacho and rede, and reaches the business areas of servicos only through the command road;
programa (the desktop program's start) sits on top and may include any of them, and so may ponte
(the test harness) but for the desktop program's own folders. Qt headers (<Q...>, <qt...>) belong
to programa and shell only: the core's floors and the harness build without Qt. Each floor is its
own library linked only to the floors below it (CMakeLists.txt), so that the linker holds the same
order for calls.

A source and the header of the same name beside it are one unit (despacho/pendentes): no unit may
reach itself again through the includes of its files, whatever the folders. Each include that lies
on such a circle is told with the way back.

Only the areas of src/servicos know the shop. The floors below and beside them (nucleo, despacho,
rede, shell) ask a command's row what it means to the shop (how a doubtful write is told to the
clerk, what its kept answer recorded, how long a terminal waits for it, whether it opens or closes a
session, what the road must start after it), so none of their files names a business command (the
name of a row of src/servicos, or its start up to an underscore, as "os_foto") or a business table
(one the migrations create, but the network's own kept answers, respostas_*, and known computers,
computadores_conhecidos, and the core's config and usuarios, whose users hold the sessions and the
guards), in any case, as SQLite reads it. No
include crosses there, so the include edges alone cannot see it. Comments and include lines are not
read.

Exits 1 with one line per fault. `camadas.py [folder]` checks another tree laid out as src/ (the
tests' fixtures), with its migrations beside it; by default the repository's src/.
"""
import re
import sys
from pathlib import Path

TODAS = {"nucleo", "despacho", "servicos", "rede", "programa", "shell", "ponte"}

# The folders each folder may include.
PERMITIDAS = {
    "nucleo": {"nucleo"},
    "despacho": {"nucleo", "despacho"},
    "servicos": {"nucleo", "despacho", "servicos"},
    "rede": {"nucleo", "despacho", "rede"},
    "shell": {"nucleo", "despacho", "rede", "shell"},
    "programa": TODAS - {"ponte"},
    "ponte": TODAS - {"programa", "shell"},
}
COM_QT = {"programa", "shell"}

EXTENSOES = {".cpp", ".hpp", ".h", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT = re.compile(r"^(Q[A-Za-z]|qt)")


def arquivo_incluido(raiz_src: Path, arquivo: Path, nome: str, aspas: str) -> Path | None:
    """The file an include names, found as the compiler finds it; None when there is none.

    A quoted name is looked for beside the includer first, then from src/; an angled one only from
    src/.
    """
    bases = (arquivo.parent, raiz_src) if aspas == '"' else (raiz_src,)
    for base in bases:
        alvo = (base / nome).resolve()
        if alvo.is_file():
            return alvo
    return None


def pasta_do_incluido(raiz_src: Path, arquivo: Path, nome: str, aspas: str) -> str | None:
    """The src/ folder an include names, or None for a header from outside the tree.

    A name that is no file of the tree (a generated header) still says its layer by its first
    folder.
    """
    if (alvo := arquivo_incluido(raiz_src, arquivo, nome, aspas)) is not None:
        try:
            return alvo.relative_to(raiz_src.resolve()).parts[0]
        except ValueError:
            return None
    primeira = Path(nome).parts[0]
    return primeira if primeira in TODAS else None


def fontes(raiz_src: Path) -> list[Path]:
    return sorted(p for p in raiz_src.rglob("*") if p.suffix in EXTENSOES)


def inclusoes(arquivo: Path):
    """Each include of a file: its line, its form ('<' or '"'), the name and the name as written."""
    linhas = arquivo.read_text(encoding="utf-8", errors="replace").splitlines()
    for numero, linha in enumerate(linhas, 1):
        if m := INCLUDE.match(linha):
            aspas, nome = m.groups()
            yield numero, aspas, nome, f"<{nome}>" if aspas == "<" else f'"{nome}"'


def unidade(relativo: Path) -> str:
    """A file's unit: its path under src/ without the extension (a source with its header)."""
    return relativo.with_suffix("").as_posix()


def verificar_circulos(raiz_src: Path) -> list[str]:
    """Every include between two units of one circle, with the shortest way back to its includer."""
    raiz = raiz_src.resolve()
    # unit -> included unit -> the include lines that make the edge
    arestas: dict[str, dict[str, list[tuple[str, int, str]]]] = {}
    for arquivo in fontes(raiz_src):
        relativo = arquivo.relative_to(raiz_src)
        de = unidade(relativo)
        arestas.setdefault(de, {})
        for numero, aspas, nome, escrito in inclusoes(arquivo):
            alvo = arquivo_incluido(raiz_src, arquivo, nome, aspas)
            if alvo is None or not alvo.is_relative_to(raiz) or alvo.suffix not in EXTENSOES:
                continue
            para = unidade(alvo.relative_to(raiz))
            if para != de:
                arestas[de].setdefault(para, []).append((f"src/{relativo}", numero, escrito))

    falhas = []
    for componente in componentes_fortes(arestas):
        if len(componente) < 2:
            continue
        for de in sorted(componente):
            for para, linhas in sorted(arestas[de].items()):
                if para not in componente:
                    continue
                volta = caminho(arestas, componente, para, de)
                roda = " -> ".join([de, *volta])
                for onde, numero, escrito in linhas:
                    falhas.append(
                        (onde, numero, f"{onde}:{numero}: {escrito} closes an include circle: {roda}")
                    )
    return [f for _, _, f in sorted(falhas)]


def componentes_fortes(arestas: dict[str, dict[str, list]]) -> list[set[str]]:
    """The strongly connected components of the units (Tarjan's, without recursion)."""
    indice: dict[str, int] = {}
    baixo: dict[str, int] = {}
    pilha: list[str] = []
    na_pilha: set[str] = set()
    componentes = []
    for inicio in sorted(arestas):
        if inicio in indice:
            continue
        trabalho = [(inicio, iter(sorted(arestas.get(inicio, {}))))]
        indice[inicio] = baixo[inicio] = len(indice)
        pilha.append(inicio)
        na_pilha.add(inicio)
        while trabalho:
            no, vizinhos = trabalho[-1]
            proximo = next(vizinhos, None)
            if proximo is not None:
                if proximo not in indice:
                    indice[proximo] = baixo[proximo] = len(indice)
                    pilha.append(proximo)
                    na_pilha.add(proximo)
                    trabalho.append((proximo, iter(sorted(arestas.get(proximo, {})))))
                elif proximo in na_pilha:
                    baixo[no] = min(baixo[no], indice[proximo])
                continue
            trabalho.pop()
            if trabalho:
                pai = trabalho[-1][0]
                baixo[pai] = min(baixo[pai], baixo[no])
            if baixo[no] == indice[no]:
                componente = set()
                while True:
                    membro = pilha.pop()
                    na_pilha.discard(membro)
                    componente.add(membro)
                    if membro == no:
                        break
                componentes.append(componente)
    return componentes


def caminho(arestas: dict[str, dict[str, list]], dentro: set[str], de: str, ate: str) -> list[str]:
    """The shortest way from one unit to another inside a component, both ends included."""
    anterior = {de: None}
    fila = [de]
    for no in fila:
        if no == ate:
            break
        for vizinho in sorted(arestas.get(no, {})):
            if vizinho in dentro and vizinho not in anterior:
                anterior[vizinho] = no
                fila.append(vizinho)
    volta = [ate]
    while volta[-1] != de:
        volta.append(anterior[volta[-1]])
    return volta[::-1]


def verificar(raiz_src: Path) -> list[str]:
    falhas = []
    for arquivo in fontes(raiz_src):
        relativo = arquivo.relative_to(raiz_src)
        pasta = relativo.parts[0]
        if pasta not in PERMITIDAS:
            falhas.append(f"src/{relativo}: folder src/{pasta} has no layer rule in {Path(__file__).name}")
            continue
        for numero, aspas, nome, escrito in inclusoes(arquivo):
            onde = f"src/{relativo}:{numero}"
            if aspas == "<" and QT.match(nome):
                if pasta not in COM_QT:
                    falhas.append(
                        f"{onde}: {escrito} is a Qt header; only src/programa and src/shell include Qt"
                    )
                continue
            alvo = pasta_do_incluido(raiz_src, arquivo, nome, aspas)
            if alvo is not None and alvo not in PERMITIDAS[pasta]:
                aceitas = ", ".join(sorted(PERMITIDAS[pasta]))
                falhas.append(
                    f"{onde}: src/{pasta} may not include {escrito} (src/{alvo}); "
                    f"src/{pasta} includes only {aceitas}"
                )
    return falhas


# The folders that must name no business, and the tables they may name all the same.
SEM_NEGOCIO = ("nucleo", "despacho", "rede", "shell")
TABELAS_PERMITIDAS = {"config", "usuarios", "computadores_conhecidos"}
PREFIXO_TABELAS_PROPRIAS = "respostas_"

LINHA_COMANDO = re.compile(r'\{\s*"([a-z0-9_]+)",\s*TipoComando::')
CRIACAO = re.compile(r"\bCREATE\s+(?:TABLE|VIEW)\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z0-9_]+)", re.I)
PALAVRA = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
CRU = re.compile(r'R"([^()\\\s]{0,16})\(')


def codigo_e_textos(texto: str) -> list[tuple[int, str, list[str]]]:
    """Each line's code with its comments gone, and the string literals that begin on it.

    Comments give way to as many line breaks as they held, so that lines keep their numbers; raw
    strings, character literals and digit separators are read as C++ reads them.
    """
    linhas: list[tuple[int, str, list[str]]] = []
    codigo: list[str] = []
    textos: list[str] = []
    numero = 1

    def quebra():
        nonlocal codigo, textos, numero
        linhas.append((numero, "".join(codigo), textos))
        codigo, textos = [], []
        numero += 1

    i, n = 0, len(texto)
    while i < n:
        c = texto[i]
        if c == "\n":
            quebra()
            i += 1
        elif texto.startswith("//", i):
            fim = texto.find("\n", i)
            i = n if fim < 0 else fim
        elif texto.startswith("/*", i):
            fim = texto.find("*/", i + 2)
            fim = n if fim < 0 else fim + 2
            for _ in range(texto.count("\n", i, fim)):
                quebra()
            i = fim
        elif (cru := CRU.match(texto, i)) and (i == 0 or not texto[i - 1].isalnum()):
            fecho = ")" + cru.group(1) + '"'
            fim = texto.find(fecho, cru.end())
            fim = n if fim < 0 else fim
            conteudo = texto[cru.end() : fim]
            codigo.append(" " + conteudo.replace("\n", " ") + " ")
            textos.append(conteudo)
            for _ in range(conteudo.count("\n")):
                quebra()
            i = fim + len(fecho)
        elif c == '"' or (c == "'" and (i == 0 or not texto[i - 1].isalnum())):
            j = i + 1
            while j < n and texto[j] != c and texto[j] != "\n":
                j += 2 if texto[j] == "\\" else 1
            conteudo = texto[i + 1 : j]
            codigo.append(" " + conteudo + " ")
            if c == '"':
                textos.append(conteudo)
            i = j + 1
        else:
            codigo.append(c)
            i += 1
    quebra()
    return linhas


def negocio_nomes(raiz_src: Path) -> tuple[set[str], set[str]]:
    """The business commands (the rows of src/servicos) and tables (created by the migrations, in
    lower case: SQLite reads a table's name in any case)."""
    comandos: set[str] = set()
    for arquivo in sorted((raiz_src / "servicos").rglob("*")):
        if arquivo.suffix in EXTENSOES:
            comandos |= set(LINHA_COMANDO.findall(arquivo.read_text(encoding="utf-8", errors="replace")))
    tabelas: set[str] = set()
    for arquivo in sorted((raiz_src.parent / "migrations").glob("*.sql")):
        texto = arquivo.read_text(encoding="utf-8", errors="replace")
        tabelas |= {t.lower() for t in CRIACAO.findall(texto)}
    tabelas = {
        t for t in tabelas if t not in TABELAS_PERMITIDAS and not t.startswith(PREFIXO_TABELAS_PROPRIAS)
    }
    return comandos, tabelas


def comeco_de_comando(texto: str, comandos: set[str]) -> str | None:
    """A business command that the literal begins, up to one of its underscores ("os_foto", "os_")."""
    if "_" not in texto or texto in comandos:
        return None
    for nome in sorted(comandos):
        if nome.startswith(texto) and (texto.endswith("_") or nome[len(texto)] == "_"):
            return nome
    return None


def verificar_negocio(raiz_src: Path) -> list[str]:
    comandos, tabelas = negocio_nomes(raiz_src)
    falhas = []
    arquivos = (p for pasta in SEM_NEGOCIO for p in (raiz_src / pasta).rglob("*"))
    for arquivo in sorted(p for p in arquivos if p.suffix in EXTENSOES):
        relativo = arquivo.relative_to(raiz_src)
        pasta = relativo.parts[0]
        texto = arquivo.read_text(encoding="utf-8", errors="replace")
        for numero, codigo, literais in codigo_e_textos(texto):
            if INCLUDE.match(codigo):
                continue
            onde = f"src/{relativo}:{numero}"
            for palavra in dict.fromkeys(PALAVRA.findall(codigo)):
                if palavra in comandos:
                    falhas.append(
                        f"{onde}: src/{pasta} names the business command {palavra}; "
                        "what a command means to the shop is asked of its row"
                    )
                elif (tabela := palavra.lower()) in tabelas:
                    como = "" if palavra == tabela else f" (SQLite reads it as {tabela})"
                    falhas.append(
                        f"{onde}: src/{pasta} names the business table {palavra}{como}; "
                        "what a command recorded is read by its area"
                    )
            for literal in literais:
                if nome := comeco_de_comando(literal, comandos):
                    falhas.append(
                        f'{onde}: src/{pasta} names "{literal}", the start of the business '
                        f"command {nome}; what a command means to the shop is asked of its row"
                    )
    return falhas


def main(argv: list[str]) -> int:
    raiz = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    falhas = verificar(raiz) + verificar_circulos(raiz) + verificar_negocio(raiz)
    for f in falhas:
        print(f, file=sys.stderr)
    if falhas:
        print(f"camadas: {len(falhas)} fault(s) in the layers of src/", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
