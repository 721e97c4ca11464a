#!/usr/bin/env python3
"""Printing from the real program under a bare X server, as a shop prints: every printed kind (the
four service-order documents on A4 and on the 80 mm roll, the sale receipt, the cash day, a report)
is printed from its screen to "Salvar como PDF" by keys sent to the program's own dialogs, and the
PDFs are checked with pdfinfo, pdffonts and pdftotext and turned into PNG for a person to look at.
The roll's text is checked to sit in the middle of its 80 mm (pdftotext -bbox). Then a print service
of the test's own (cupsd in the foreground on a private folder and socket, an A4 queue and a thermal
one whose devices are files) takes jobs through the same dialog, which starts at the destination
each paper went to last, refuses one, and is stopped by its pid. Also: the text-field menu and the
file dialogs in Portuguese (the page's own file picker among them), the open dialog starting in the
user's home, and the figures: time to the PDF, its size, the memory at rest when the program is
fresh and after eight prints.

usage: xvfb-run -a impressao_teste.py <zantu-os> <zantu-ponte> <output folder>
"""
import base64
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # no cache files beside the sources
from apoio import (Ponte, Programa, clicar_em, esperar, falhas, foto, gerenciador_de_janelas,
                   janela, janela_ativa, janelas, medida, origem, teclas, verificar)

PROGRAMA, HARNESS, SAIDA = sys.argv[1], sys.argv[2], sys.argv[3]
PASTA_PNG = os.path.join(SAIDA, "impressao")
UI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui")
LOGO = os.path.join(UI, "src", "assets", "logo.png")
CLIENTE = "Maria Aparecida dos Santos"
# What the roll's rows hold: a service and a part as a delivery lists them, names whose row fills
# the roll's width to the last character (they fit a screen's table and wrapped on paper's), and
# long ones that wrap everywhere. Each roll document must come out as one page, whole, with no more
# than a few millimetres of paper after its footer.
ITENS_OS = [("Troca de Tela (mão de obra)", "servico", 1, 15000),
            ("Tela Moto G84 original", "peca", 1, 32000),
            ("Película de vidro 3D premium", "peca", 2, 2500),
            ("Capa antichoque Moto G84 5G", "peca", 1, 15000)] + [
    (f"Serviço {n} de bancada com peça original e teste completo do aparelho", "servico",
     1 + n % 3, 1990 + n) for n in range(1, 9)]
LAUDO = ("Troca do display.\nTestes de carga e câmera feitos.\n"
         "Limpeza interna do conector de carga com álcool isopropílico.\n"
         "Aparelho entregue funcionando, sem marcas novas na carcaça.\n"
         "Cliente conferiu o aparelho no balcão.")
ITENS_VENDA = [("Capa antichoque Moto G84 5G", 1, 15000),
               ("Carregador turbo 30 W USB-C", 1, 12000),
               ("Troca de Tela (mão de obra)", 1, 15000)] + [
    (f"Acessório {n}: cabo, suporte ou película para celular", 1 + n % 2, 1000 + 10 * n)
    for n in range(1, 9)]
# A product of the catalogue, sold at the counter by its barcode.
PRODUTO = "Bateria Moto G84 5000 mAh"
CODIGO_PRODUTO = "7890000000024"
# Intake answers: the mark on paper follows what each means for its item, as the screen's colour.
CHECKLIST = [{"item": "Liga", "resp": "sim"}, {"item": "Tela trincada", "resp": "sim"},
             {"item": "Molhado / oxidado", "resp": "nao"}]
MARCAS = ["☑ Liga: sim", "☒ Tela trincada: sim", "☑ Molhado / oxidado: não"]
# A shop of a long name, whose e-mail (40 characters) is longer than a line of the roll.
EMPRESA = "Oficina São João Batista Assistência Técnica em Celulares e Informática"
EMAIL = "atendimento@oficinasaojoaobatista.com.br"
SITE = "www.oficinasaojoaobatista.com.br"
# An order of six services and parts of 28 to 32 characters at R$ 1.000,00 or more, delivered: its
# A4 warranty terms, with the default text, fit one sheet.
SEIS_ITENS = [("Troca de placa principal Moto G84", "servico", 1, 129000),
              ("Reparo do circuito de carga USB-C", "servico", 1, 104500),
              ("Display AMOLED original com aro", "peca", 1, 118990),
              ("Recuperação de dados do SSD NVMe", "servico", 1, 189000),
              ("Bateria original 5000 mAh Motorola", "peca", 1, 100000),
              ("Troca da câmera traseira 50 MP", "servico", 1, 110000)]
LAUDO_SEIS = ("Placa principal trocada e circuito de carga refeito.\n"
              "Aparelho testado por duas horas: carga, câmera, rede e tela em ordem.")
# A day of many cash lines and many suppliers' purchases: the cash day and a report run to more
# sheets, where the last rows must go with the totals, the signatures and the footer (with the
# fonts of a bare Debian, their last sheets would hold one and two of the rows).
MOVIMENTOS = 36
FORNECEDORES = 65
LINHAS_COM_FECHO = 3
# The most paper a roll may leave after "Emitido pelo Zantu OS": the document's margin below it and
# the page's.
SOBRA_MAXIMA_MM = 5


def dinheiro(centavos):
    """Money as the page writes it (R$ 1.234,56), without the symbol."""
    return f"{centavos / 100:,.2f}".replace(",", "_").replace(".", ",").replace("_", ".")


TOTAL_VENDA = dinheiro(sum(q * v for _, q, v in ITENS_VENDA))

# What the tests click in the page, found as a person finds it: by the text on it, in the dialog on
# top when one is open.
AJUDA_JS = r"""
window.__t = {
  visivel: (el) => !!el && el.getClientRects().length > 0,
  raiz() {
    const dialogos = [...document.querySelectorAll('[role=dialog]')].filter(__t.visivel);
    return dialogos[dialogos.length - 1] || document;
  },
  botao(texto) {
    return [...__t.raiz().querySelectorAll('button, [role=tab]')]
      .find((b) => b.textContent.trim() === texto && __t.visivel(b));
  },
  clicar(texto) {
    const b = __t.botao(texto);
    if (!b || b.disabled) return false;
    b.click();
    return true;
  },
  menu(nome) {
    const b = [...document.querySelectorAll('nav button')]
      .find((b) => b.textContent.trim().endsWith(nome));
    if (!b) return false;
    b.click();
    return true;
  },
  marcar(texto, sim) {
    const l = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === texto);
    const caixa = l && l.querySelector('input[type=checkbox]');
    if (!caixa) return false;
    if (caixa.checked !== sim) caixa.click();
    return true;
  },
  linha(texto) {
    const tr = [...document.querySelectorAll('tbody tr')].find((t) => t.textContent.includes(texto));
    if (!tr) return false;
    tr.click();
    return true;
  },
  centro(seletor) {
    const r = document.querySelector(seletor).getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  },
  area() {
    const areas = document.querySelectorAll('.area-impressao');
    const a = areas[areas.length - 1];
    return a ? {formato: a.dataset.formato, altura: Number(a.dataset.alturaMm || 0)} : null;
  },
};
true
"""


def foto_jpeg():
    """A photo as the page keeps one (JPEG, 1600 × 1200, the size it reduces photos to)."""
    arquivo = os.path.join(tempfile.mkdtemp(prefix="zantu-foto-"), "foto.jpg")
    subprocess.run(["convert", "-size", "1600x1200", "plasma:fractal", "-quality", "85", arquivo],
                   check=True)
    with open(arquivo, "rb") as f:
        dados = f.read()
    shutil.rmtree(os.path.dirname(arquivo), ignore_errors=True)
    return "data:image/jpeg;base64," + base64.b64encode(dados).decode()


def semear(ponte):
    """A shop with its full header and logo, a client, a delivered order with items, payments and
    warranty, a counter sale and a cash supply: one of each thing the shop prints."""
    with open(LOGO, "rb") as f:
        logo = "data:image/png;base64," + base64.b64encode(f.read()).decode()
    ponte.chamar("sistema_definir_modo", {"modo": "local"})
    ponte.chamar("empresa_salvar", {"e": {
        "nome_fantasia": EMPRESA, "razao_social": "OSJB Reparos Eletrônicos Ltda",
        "cnpj_cpf": "11.222.333/0001-81", "inscricao_estadual": "255.123.456",
        "inscricao_municipal": "98.765-4", "site": SITE,
        "telefone": "(48) 3333-0000", "whatsapp": "(48) 9 9999-0000",
        "email": EMAIL, "cep": "88010-000",
        "logradouro": "Rua Felipe Schmidt", "numero": "515", "bairro": "Centro",
        "cidade": "Florianópolis", "uf": "SC",
        "texto_rodape": "Atendimento de segunda a sexta, 9h às 18h.", "logo": logo}})
    ponte.chamar("auth_criar_admin", {"nome": "Ana Admin", "login": "admin", "senha": "admin123"})
    cliente = ponte.chamar("cliente_salvar", {"x": {
        "id": None, "tipo": "PF", "nome": CLIENTE, "cpf_cnpj": "529.982.247-25",
        "telefone": "(48) 3222-1111", "whatsapp": "(48) 9 8888-7777", "email": "",
        "endereco": "Rua das Flores, 100 - Trindade", "observacoes": ""}})
    aparelho = ponte.chamar("equipamento_salvar", {"e": {
        "id": None, "cliente_id": cliente, "tipo_id": None, "marca": "Samsung",
        "modelo": "Galaxy A52", "serie_imei": "356789012345678", "senha": None,
        "acessorios": "capa e carregador", "observacoes": ""}})
    formas = ponte.chamar("formas_pagamento_listar")
    status = ponte.chamar("status_os_listar")
    entregue = next(s["id"] for s in status if s["papel"] == "entregue")

    def os_entregue(itens, prioridade, defeito, obs, diagnostico, laudo, fotos):
        """An order with its items, approved, paid in full and delivered."""
        os_id = ponte.chamar("os_criar", {"n": {
            "cliente_id": cliente, "equipamento_id": aparelho, "defeito_relatado": defeito,
            "checklist_entrada": CHECKLIST, "obs_entrada": obs, "prioridade": prioridade,
            "previsao_entrega": None, "tecnico_id": None, "os_origem_id": None}})
        for descricao, tipo, qtd, valor in itens:
            ponte.chamar("os_item_salvar", {"osId": os_id, "x": {
                "id": None, "tipo": tipo, "catalogo_id": None, "descricao": descricao,
                "qtd": qtd, "valor_unit": valor, "desconto": 0, "comissionavel": True}})
        ponte.chamar("os_atualizar", {"id": os_id, "d": {
            "prioridade": prioridade, "defeito_relatado": defeito,
            "checklist_entrada": CHECKLIST, "obs_entrada": obs, "diagnostico": diagnostico,
            "laudo": laudo, "previsao_entrega": None, "garantia_dias": 90, "numero_nota": "",
            "desconto": 0}})
        ponte.chamar("os_aprovar", {"id": os_id})
        for momento in fotos:
            ponte.chamar("os_foto_adicionar", {"osId": os_id, "momento": momento,
                                               "dados": foto_jpeg(), "legenda": ""})
        ponte.chamar("os_recebimento_adicionar", {"osId": os_id, "r": {
            "valor": ponte.chamar("os_obter", {"id": os_id})["total"],
            "forma_pagamento_id": formas[0]["id"], "a_prazo": False, "vencimento": None,
            "observacao": ""}})
        ponte.chamar("os_mudar_status", {"id": os_id, "statusId": entregue})
        return os_id

    os_id = os_entregue(ITENS_OS, "alta", "Tela não acende depois de uma queda",
                        "Riscos na tampa", "Display danificado.", LAUDO, ("entrada", "saida"))
    seis = os_entregue(SEIS_ITENS, "normal", "Não liga nem carrega depois de molhar", "",
                       "Placa oxidada.", LAUDO_SEIS, ())
    ponte.chamar("venda_finalizar", {"v": {
        "cliente_id": cliente, "desconto": 0,
        "itens": [{"catalogo_id": None, "descricao": d, "qtd": q, "valor_unit": v, "desconto": 0}
                  for d, q, v in ITENS_VENDA],
        "pagamentos": [{"forma_pagamento_id": formas[0]["id"],
                        "valor": sum(q * v for _, q, v in ITENS_VENDA), "a_prazo": False,
                        "vencimento": None}]}})
    ponte.chamar("catalogo_salvar", {"x": {
        "id": None, "tipo": "produto", "nome": PRODUTO, "codigo_barras": CODIGO_PRODUTO,
        "categoria": "", "unidade": "un", "preco": 18990, "custo_medio": 0, "estoque_minimo": 0,
        "controla_estoque": True, "comissionavel": False, "ativo": True, "estoque_inicial": 5}})
    ponte.chamar("caixa_movimento", {"data": time.strftime("%Y-%m-%d"), "tipo": "suprimento",
                                     "valor": 5000, "descricao": "Troco inicial"})
    for n in range(1, MOVIMENTOS + 1):
        ponte.chamar("caixa_movimento", {
            "data": time.strftime("%Y-%m-%d"), "tipo": "sangria" if n % 3 == 0 else "suprimento",
            "valor": 100000 + n,
            "descricao": f"Movimento {n} de troco trazido do cofre da loja pela gerente do dia"})
    peca = ponte.chamar("catalogo_salvar", {"x": {
        "id": None, "tipo": "produto", "nome": "Tela de reposição original", "codigo_barras": "",
        "categoria": "", "unidade": "un", "preco": 150000, "custo_medio": 0, "estoque_minimo": 0,
        "controla_estoque": True, "comissionavel": False, "ativo": True, "estoque_inicial": 0}})
    for n in range(1, FORNECEDORES + 1):
        fornecedor = ponte.chamar("fornecedor_salvar", {"f": {
            "id": None, "nome": f"Distribuidora número {n} de peças e telas", "cnpj_cpf": "",
            "telefone": "", "whatsapp": "", "email": "", "contato": "", "observacoes": ""}})
        ponte.chamar("compra_salvar", {"p": {
            "id": None, "fornecedor_id": fornecedor, "previsao": None, "frete": 0, "desconto": 0,
            "observacoes": "", "itens": [{"catalogo_id": peca, "qtd_pedida": 10,
                                          "custo_unit": 100000}]}})
    return (ponte.chamar("os_obter", {"id": os_id})["numero"],
            ponte.chamar("os_obter", {"id": seis})["numero"])


def pdf_info(caminho):
    """Its first page's size in points, its pages, whether its fonts are embedded, its text (one
    line, blanks joined), its lines as laid out and, in points, where its lowest text ends."""
    info = subprocess.run(["pdfinfo", caminho], capture_output=True, text=True).stdout
    medidas = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    paginas = re.search(r"Pages:\s+(\d+)", info)
    fontes = subprocess.run(["pdffonts", caminho], capture_output=True, text=True).stdout
    linhas = fontes.splitlines()[2:]
    texto = subprocess.run(["pdftotext", "-layout", caminho, "-"], capture_output=True,
                           text=True).stdout
    caixas = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", caminho, "-"],
                            capture_output=True, text=True).stdout
    fins = [float(y) for y in re.findall(r'<word [^>]*yMax="([\d.]+)"', caixas)]
    return {
        "linhas": [l.strip() for l in texto.splitlines() if l.strip()],
        "fim_texto": max(fins, default=0),
        "largura": float(medidas[1]) if medidas else 0,
        "altura": float(medidas[2]) if medidas else 0,
        "paginas": int(paginas[1]) if paginas else 0,
        # every font a text uses is in the file (the "emb" column)
        "fontes": bool(linhas) and all(l.split()[-5] == "yes" for l in linhas),
        "texto": " ".join(texto.split()),
        # (pdftotext ends each page with a form feed, the last one too)
        "paginas_texto": [" ".join(p.split()) for p in texto.split("\f")[:-1]],
    }


def margens_texto(caminho):
    """The first page's margins in mm beside its text (pdftotext -bbox): from the left edge to
    where the leftmost word starts, from where the rightmost word ends to the right edge."""
    caixas = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", caminho, "-"],
                            capture_output=True, text=True).stdout
    largura = float(re.search(r'<page width="([\d.]+)"', caixas)[1])
    palavras = [(float(a), float(b)) for a, b in
                re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"', caixas)]
    if not palavras:
        return 0, 0
    mm = 25.4 / 72
    return min(a for a, _ in palavras) * mm, (largura - max(b for _, b in palavras)) * mm


def linhas_por_pagina(caminho):
    """Each page's lines of text (pdftotext -layout), blanks joined."""
    texto = subprocess.run(["pdftotext", "-layout", caminho, "-"], capture_output=True,
                           text=True).stdout
    return [[" ".join(l.split()) for l in p.splitlines() if l.strip()]
            for p in texto.split("\f")[:-1]]


def verificar_folhas(caminho, descricao, cabecalho, linha, fecho):
    """A table over several sheets: each sheet after the first starts with its header, and the
    last holds at least LINHAS_COM_FECHO of its rows (`linha`) before what closes it (`fecho`: the
    total, the totals and signatures)."""
    if not caminho:
        return
    paginas = linhas_por_pagina(caminho)
    verificar(len(paginas) >= 2, f"{descricao}: em mais de uma folha ({len(paginas)})")
    inicios = [p[0] if p else "" for p in paginas[1:]]
    verificar(all(i == cabecalho for i in inicios),
              f"{descricao}: cada folha seguinte começa pelo cabeçalho \"{cabecalho}\" "
              f"(obtido {inicios})")
    ultima = paginas[-1] if paginas else []
    fim = next((i for i, l in enumerate(ultima) if re.match(fecho, l)), len(ultima))
    junto = len([l for l in ultima[:fim] if re.match(linha, l)])
    verificar(junto >= LINHAS_COM_FECHO and fim < len(ultima),
              f"{descricao}: a última folha traz {junto} linhas da tabela antes do fecho "
              f"(ao menos {LINHAS_COM_FECHO}; folha: {ultima[:2]} ... {ultima[-3:]})")


def png(caminho, nome):
    os.makedirs(PASTA_PNG, exist_ok=True)
    subprocess.run(["pdftoppm", "-r", "110", "-png", caminho, os.path.join(PASTA_PNG, nome)],
                   check=True)


class Sessao:
    """The program on the seeded shop, logged in, with the page reachable."""

    def __init__(self, programa, dt, documentos):
        self.programa = programa
        self.dt = dt
        self.documentos = documentos
        self.tempos_pdf = []

    def js(self, expressao):
        return self.dt.avaliar(expressao)

    def esperar_texto(self, texto, segundos=30):
        return esperar(lambda: self.js(f"(document.body?.innerText ?? '').includes({json.dumps(texto)})"),
                       segundos)

    def clicar_na_pagina(self, seletor, botao=1):
        """A click with the mouse in the middle of what `seletor` finds on the page."""
        x0, y0 = origem()
        x, y = self.js(f"__t.centro({json.dumps(seletor)})")
        clicar_em(x0 + x, y0 + y, botao)

    def clicar(self, texto, segundos=20):
        return esperar(lambda: self.js(f"__t.clicar({json.dumps(texto)})"), segundos)

    def salvar_pdf(self, botao, nome, descricao):
        """Presses the page's print button and saves through the two dialogs, by keys; answers the
        saved file's path (moved out of the documents folder) or None."""
        area = self.js("__t.area()")
        inicio = time.monotonic()
        verificar(self.clicar(botao), f"{descricao}: o botão \"{botao}\" imprime")
        dialogo = esperar(lambda: janela("Imprimir"), 30, 0.01)
        aberto = time.monotonic()
        verificar(dialogo is not None, f"{descricao}: abre a janela \"Imprimir\" do programa")
        if not dialogo:
            return None, area
        time.sleep(0.2)
        teclas("Return")
        salvar = esperar(lambda: janela("Salvar como PDF"), 30, 0.01)
        verificar(salvar is not None, f"{descricao}: \"Salvar como PDF\" pergunta onde salvar")
        if not salvar:
            return None, area
        time.sleep(0.2)
        caminho = os.path.join(self.documentos, nome)
        confirmado = time.monotonic()
        teclas("Return")
        gravado = esperar(lambda: os.path.exists(caminho), 30, 0.005)
        fim = time.monotonic()
        verificar(bool(gravado), f"{descricao}: o PDF vai para a pasta de documentos como "
                                 f"\"{nome}\"")
        if not gravado:
            return None, area
        tamanho = os.path.getsize(caminho)
        self.tempos_pdf.append(fim - confirmado)
        medida(f"{descricao}: janela do programa {1000 * (aberto - inicio):.0f} ms após o "
               f"clique; PDF gravado {1000 * (fim - confirmado):.0f} ms após \"Salvar\"; "
               f"{tamanho / 1000:.1f} kB")
        destino = os.path.join(SAIDA, "impressao", nome)
        os.makedirs(os.path.dirname(destino), exist_ok=True)
        shutil.move(caminho, destino)
        return destino, area


def verificar_pdf(caminho, area, descricao, textos, png_nome, linhas=()):
    """Checks the PDF of what the page's print `area` held: its paper, its texts, and each of
    `linhas` a line of its own, whole."""
    if not caminho:
        return
    info = pdf_info(caminho)
    if area and area["formato"] == "cupom":
        altura = area["altura"] * 72 / 25.4
        mm = 25.4 / 72
        verificar(abs(info["largura"] - 226.8) < 0.5 and info["paginas"] == 1,
                  f"{descricao}: uma página só, de 80 mm de largura (obtido {info['paginas']} "
                  f"de {info['largura'] * mm:.1f} × {info['altura'] * mm:.1f} mm)")
        # The program measures the roll where it prints it, laid out as the page lays it out.
        verificar(abs(info["altura"] - altura) < 1,
                  f"{descricao}: do comprimento que a página também mede, {area['altura']:.1f} mm "
                  f"(obtido {info['altura'] * mm:.1f} mm)")
        sobra = (info["altura"] - info["fim_texto"]) * mm
        verificar(info["linhas"][-1:] == ["Emitido pelo Zantu OS"] and
                  0 < sobra <= SOBRA_MAXIMA_MM,
                  f"{descricao}: inteiro até \"Emitido pelo Zantu OS\", com {sobra:.1f} mm de papel "
                  f"depois (no máximo {SOBRA_MAXIMA_MM} mm)")
        esquerda, direita = margens_texto(caminho)
        # (A word's box starts a few hundredths of a millimetre before its first letter.)
        verificar(abs(esquerda - direita) <= 0.5 and min(esquerda, direita) >= 3.9,
                  f"{descricao}: o texto no meio do rolo, margens iguais de pelo menos 4 mm "
                  f"(obtido {esquerda:.1f} mm à esquerda, {direita:.1f} mm à direita)")
        soltos = [l for l in info["linhas"] if l.startswith("·") or l.endswith("·")]
        verificar(not soltos, f"{descricao}: nenhuma linha do rolo começa ou termina num \"·\" "
                              f"{soltos}")
        # A word too long for the roll's line wraps where a reader expects it: the shop's e-mail
        # before its "@", never leaving a letter or two alone on a line.
        curtas = [l for l in info["linhas"] if 0 < len(re.sub(r"[\W_]", "", l)) <= 2]
        verificar(not curtas, f"{descricao}: nenhuma linha do rolo de uma ou duas letras {curtas}")
        usuario, dominio = EMAIL.split("@")
        verificar(any(l.endswith(EMAIL) for l in info["linhas"]) or
                  any(l.endswith(usuario) for l in info["linhas"]) and
                  f"@{dominio}" in info["linhas"],
                  f"{descricao}: o e-mail da loja inteiro, ou quebrado antes do \"@\" ({[l for l in info['linhas'] if '@' in l or usuario in l]})")
    else:
        verificar(abs(info["largura"] - 595.3) < 0.5 and abs(info["altura"] - 841.9) < 0.5,
                  f"{descricao}: A4 em pé (obtido {info['largura']} × {info['altura']} pt, "
                  f"{info['paginas']} página(s))")
        # Where a sheet must break, the signatures go with what they sign: the next sheet holds
        # more than them and the footer.
        sobra = info["paginas_texto"][-1] if info["paginas"] > 1 else ""
        for fixo in ASSINATURAS + ["Emitido pelo Zantu OS", "Atendimento de segunda a sexta, "
                                   "9h às 18h."]:
            sobra = sobra.replace(fixo, "")
        verificar(info["paginas"] == 1 or sobra.strip(),
                  f"{descricao}: as assinaturas não ficam sozinhas na folha seguinte")
    verificar(info["fontes"], f"{descricao}: o texto é texto, com as fontes embutidas")
    faltando = [t for t in textos if t not in info["texto"]]
    verificar(not faltando, f"{descricao}: o texto do PDF traz {textos}"
                            + (f" (faltou {faltando})" if faltando else ""))
    impressas = {" ".join(l.split()) for l in info["linhas"]}
    quebradas = [l for l in linhas if l not in impressas]
    verificar(not quebradas, f"{descricao}: cada uma numa linha inteira: {list(linhas)}"
                             + (f" (não: {quebradas})" if quebradas else ""))
    png(caminho, png_nome)
    return info


ASSINATURAS = ["Aprovo o orçamento · cliente", "Recebi o aparelho · cliente",
               "Assinatura do cliente", "Recebido por", "Responsável técnico"]


def abrir_impressao_os(s, numero):
    """The delivered order's print dialog, from the list of orders and its detail."""
    numero6 = f"{numero:06d}"
    s.js("__t.menu('Ordens de serviço')")
    # A delivered order is not "in progress": the list shows it once that filter is off.
    esperar(lambda: s.js("__t.marcar('Só em andamento', false)"), 20)
    verificar(bool(esperar(lambda: s.js(f"__t.linha({json.dumps(numero6)})"), 20)),
              "a OS entregue aparece na lista e abre")
    if not verificar(bool(s.clicar("Imprimir")), "o detalhe da OS abre a impressão"):
        return False
    return bool(s.esperar_texto(f"Imprimir · OS nº {numero6}"))


ALVO_MEMORIA_MB = 250


def memoria_em_repouso(s, quando, antes=None):
    """The memory held at rest on the home screen (PSS of the program and its engine's
    processes), printed beside the figure of the fresh program and the aim; answers the processes'
    PSS in kB by name. Each print is drawn in a page process of its own, which is gone by then.
    The part no other program shares (anonymous memory and the engine's shared memory) is printed
    too: other programs of the same engine running at the time lower the PSS, not that part."""
    s.js("__t.menu('Início')")
    time.sleep(6)
    pss = s.programa.memoria_pss()
    soma = sum(pss.values())
    propria = sum(s.programa.memoria_propria().values())
    medida(f"memória em repouso no Início {quando} (PSS): " + ", ".join(
        f"{k} {v / 1024:.0f} MB" for k, v in sorted(pss.items())) +
        f"; soma {soma / 1024:.0f} MB (alvo: abaixo de {ALVO_MEMORIA_MB} MB)" +
        (f" (ao abrir: {sum(antes.values()) / 1024:.0f} MB)" if antes else "") +
        f"; dela, anônima e compartilhada só entre os seus processos {propria / 1024:.0f} MB")
    if antes:
        verificar(sorted(pss) == sorted(antes),
                  f"{quando}: os mesmos processos de quando abriu ({', '.join(sorted(pss))})")
    elif "GLIBC_TUNABLES" not in os.environ:
        # The engine's processes hand large freed blocks back (shell/memoria).
        motor = [k for k in pss if not k.startswith("zantu-os[")]
        ajustados = [k for k in motor if b"GLIBC_TUNABLES=glibc.malloc.mmap_threshold=" in
                     open(f"/proc/{k.rsplit('[', 1)[1][:-1]}/environ", "rb").read()]
        verificar(motor and ajustados == motor,
                  f"o alocador dos processos do motor é ajustado ({len(ajustados)} de {len(motor)})")
    return pss


def telas_do_dia(s, numero):
    """What a shop's day goes through before the prints: every screen of the sidebar with each of
    its tabs, and the delivered order's detail with each of its tabs (its photos among them)."""
    telas = s.js("[...document.querySelectorAll('nav button')].map((b) => b.textContent.trim())")
    for tela in telas or []:
        s.js(f"[...document.querySelectorAll('nav button')]"
             f".find((b) => b.textContent.trim() === {json.dumps(tela)}).click()")
        time.sleep(1)
        abas = s.js("[...document.querySelectorAll('[role=tab]')].filter(__t.visivel)"
                    ".map((b) => b.textContent.trim())") or []
        for aba in abas + abas[:1]:
            s.js(f"__t.clicar({json.dumps(aba)})")
            time.sleep(0.5)
    verificar(len(telas or []) >= 15, f"o dia passa por todas as telas ({len(telas or [])})")
    s.js("__t.menu('Ordens de serviço')")
    esperar(lambda: s.js("__t.marcar('Só em andamento', false)"), 20)
    if verificar(bool(esperar(lambda: s.js(f"__t.linha('{numero:06d}')"), 20)),
                 "o dia abre a OS entregue"):
        s.esperar_texto("Histórico")
        abas = s.js("[...document.querySelectorAll('[role=tab]')].filter(__t.visivel)"
                    ".map((b) => b.textContent.trim())") or []
        for aba in abas:
            s.js(f"__t.clicar({json.dumps(aba)})")
            time.sleep(1)
        verificar(any(a.startswith("Fotos") for a in abas), f"o detalhe mostra as fotos ({abas})")


def linhas_os(aba, formato):
    """What an order's document on the roll holds as whole lines: the check-list marked by its
    meaning on the entry sheet, the rows that fill the roll's width on the others (without values
    on the warranty), the payment on the delivery."""
    if aba == "Entrada":
        return MARCAS if formato == "rolo" else ()
    if formato != "rolo":
        return ()
    rotulo = {"Troca de Tela (mão de obra)", "Película de vidro 3D premium",
              "Capa antichoque Moto G84 5G"}
    valores = aba != "Termo de garantia"
    linhas = [f"{q}x {d}" + (f" R$ {dinheiro(q * v)}" if valores else "")
              for d, _, q, v in ITENS_OS if d in rotulo]
    if aba == "Entrega":
        total = sum(q * v for _, _, q, v in ITENS_OS)
        linhas += [f"TOTAL R$ {dinheiro(total)}", f"Dinheiro R$ {dinheiro(total)}"]
    return linhas


def documentos_os(s, numero):
    """The four documents on A4, then on the roll: eight prints."""
    numero6 = f"{numero:06d}"
    if not abrir_impressao_os(s, numero):
        return
    documentos = [("Entrada", "Ordem de serviço · Entrada"), ("Orçamento", "Orçamento"),
                  ("Entrega", "Comprovante de entrega"), ("Termo de garantia", "Termo de garantia")]
    for formato, rotulo in [("a4", "A4"), ("rolo", "Cupom 80 mm")]:
        s.clicar(rotulo)
        for aba, titulo in documentos:
            s.clicar(aba)
            esperar(lambda: s.js("!!__t.botao('Imprimir / salvar PDF') && "
                                 "!__t.botao('Imprimir / salvar PDF').disabled"), 20)
            time.sleep(0.3)
            # The roll's copy has a name of its own: another file, another job.
            nome = f"OS {numero6} - {titulo}{' (cupom 80 mm)' if formato == 'rolo' else ''}.pdf"
            descricao = f"OS {titulo} ({formato})"
            caminho, area = s.salvar_pdf("Imprimir / salvar PDF", nome, descricao)
            if not caminho:
                return
            if caminho:
                final = os.path.join(os.path.dirname(caminho), f"{formato} - {nome}")
                os.replace(caminho, final)
                marcas = MARCAS if aba == "Entrada" and formato == "a4" else []
                verificar_pdf(final, area, descricao, [f"OS nº {numero6}", CLIENTE] + marcas,
                              f"os-{formato}-{aba.lower().replace(' ', '-')}",
                              linhas_os(aba, formato))
                if formato == "a4":
                    tamanho = os.path.getsize(final)
                    verificar(tamanho < 500_000,
                              f"{descricao}: uma página A4 bem abaixo de 500 kB ({tamanho} bytes)")
    s.clicar("Fechar")


def garantia_numa_folha(s, numero):
    """The A4 warranty terms of a long-named shop, with the default text and six items: one sheet.
    And so are its other A4 documents."""
    numero6 = f"{numero:06d}"
    if not abrir_impressao_os(s, numero):
        return
    s.clicar("A4")
    for aba, titulo in [("Termo de garantia", "Termo de garantia"),
                        ("Entrega", "Comprovante de entrega"), ("Orçamento", "Orçamento")]:
        s.clicar(aba)
        esperar(lambda: s.js("!!__t.botao('Imprimir / salvar PDF') && "
                             "!__t.botao('Imprimir / salvar PDF').disabled"), 20)
        time.sleep(0.3)
        descricao = f"OS de seis itens, {titulo} (a4)"
        caminho, area = s.salvar_pdf("Imprimir / salvar PDF", f"OS {numero6} - {titulo}.pdf",
                                     descricao)
        info = verificar_pdf(caminho, area, descricao, [f"OS nº {numero6}", CLIENTE] +
                             [d for d, _, _, _ in SEIS_ITENS],
                             f"seis-itens-{aba.lower().replace(' ', '-')}")
        if info:
            verificar(info["paginas"] == 1,
                      f"{descricao}: uma folha só (obtido {info['paginas']})")
    # The dialog opens on the paper chosen last: the roll, as the prints after these expect.
    s.clicar("Cupom 80 mm")
    s.clicar("Fechar")


def teclado_no_dialogo(s, numero):
    """Under the window manager "Imprimir" keeps the keyboard: a click on the main window while it
    is open leaves the keys with it (Escape closes it at once), and so does a double click on the
    print button. Its longest name is shown whole (looked at in the screenshot)."""
    if not abrir_impressao_os(s, numero):
        return
    s.clicar("Entrega")
    esperar(lambda: s.js("!!__t.botao('Imprimir / salvar PDF') && "
                         "!__t.botao('Imprimir / salvar PDF').disabled"), 20)
    s.clicar("Imprimir / salvar PDF")
    dialogo = esperar(lambda: janela("Imprimir"), 30, 0.02)
    if not verificar(dialogo is not None, "a janela \"Imprimir\" abre"):
        return
    time.sleep(0.5)
    verificar(janela_ativa() == "Imprimir", "a janela \"Imprimir\" abre com o teclado")
    foto(os.path.join(PASTA_PNG, "dialogo-imprimir-os-cupom.png"))
    # Beside the dialog, on the page.
    x0, y0 = origem()
    clicar_em(x0 + 40, y0 + 300)
    time.sleep(0.8)
    verificar(janela_ativa() == "Imprimir" and janela("Imprimir") is not None,
              f"um clique na janela principal deixa o teclado com \"Imprimir\" (ativa: "
              f"{janela_ativa()})")
    teclas("Escape")
    verificar(bool(esperar(lambda: janela("Imprimir") is None, 5, 0.05)),
              "logo depois do clique, Escape fecha \"Imprimir\"")
    # A double click on the print button (the second click lands on the page), once the print
    # closed above has drawn its PDF and gone: until then the program takes no other.
    time.sleep(4)
    x, y = s.js("(() => { const r = __t.botao('Imprimir / salvar PDF').getBoundingClientRect(); "
                "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()")
    subprocess.run(["xdotool", "mousemove", str(x0 + x), str(y0 + y), "click", "--repeat", "2",
                    "--delay", "150", "1"], check=True)
    dialogo = esperar(lambda: janela("Imprimir"), 30, 0.02)
    time.sleep(0.8)
    verificar(dialogo is not None and janela_ativa() == "Imprimir",
              f"um clique duplo em \"Imprimir / salvar PDF\" abre \"Imprimir\" com o teclado "
              f"(ativa: {janela_ativa()})")
    teclas("Escape")
    verificar(bool(esperar(lambda: janela("Imprimir") is None, 5, 0.05)),
              "Escape fecha \"Imprimir\" aberta por um clique duplo")
    s.clicar("Fechar")


def substituir(s, numero):
    """Saving over a file of the same name asks first: "Não" keeps the file, "Sim" replaces it."""
    nome = f"OS {numero:06d} - Termo de garantia (cupom 80 mm).pdf"
    caminho = os.path.join(s.documentos, nome)
    with open(caminho, "wb") as f:
        f.write(b"antigo")
    if not abrir_impressao_os(s, numero):
        return
    # The paper chosen last is the one the dialog opens on.
    s.clicar("Termo de garantia")
    esperar(lambda: s.js("!!__t.botao('Imprimir / salvar PDF') && "
                         "!__t.botao('Imprimir / salvar PDF').disabled"), 20)
    verificar(s.js("__t.area()")["formato"] == "cupom", "a impressão da OS reabre no rolo")
    s.clicar("Imprimir / salvar PDF")
    esperar(lambda: janela("Imprimir"), 30, 0.01)
    time.sleep(0.2)
    teclas("Return")
    esperar(lambda: janela("Salvar como PDF"), 30, 0.01)
    time.sleep(0.2)
    teclas("Return")
    pergunta = esperar(lambda: len([j for j in janelas() if j[1] == "Salvar como PDF"]) == 2, 10,
                       0.02)
    verificar(bool(pergunta), "um arquivo de mesmo nome: o programa pergunta antes de substituir")
    foto(os.path.join(PASTA_PNG, "dialogo-substituir.png"))
    teclas("alt+n")
    time.sleep(0.5)
    verificar(open(caminho, "rb").read() == b"antigo", "\"Não\" deixa o arquivo como estava")
    teclas("Return")
    esperar(lambda: len([j for j in janelas() if j[1] == "Salvar como PDF"]) == 2, 10, 0.02)
    teclas("alt+s")
    esperar(lambda: open(caminho, "rb").read(4) == b"%PDF", 10, 0.02)
    verificar(open(caminho, "rb").read(4) == b"%PDF", "\"Sim\" grava o PDF no lugar do arquivo")
    os.remove(caminho)
    s.clicar("Fechar")


def outros_documentos(s):
    s.js("__t.menu('Venda balcão')")
    s.clicar("Vendas")
    verificar(bool(esperar(lambda: s.js(f"__t.linha({json.dumps(TOTAL_VENDA)})"), 20)),
              "a venda aparece na lista de vendas")
    s.esperar_texto("Comprovante de venda")
    caminho, area = s.salvar_pdf("Imprimir cupom", "Venda 1 - Comprovante de venda.pdf",
                                 "cupom da venda")
    verificar_pdf(caminho, area, "cupom da venda", ["Venda nº 1", CLIENTE, TOTAL_VENDA], "venda",
                  [f"{q}x {d} R$ {dinheiro(q * v)}" for d, q, v in ITENS_VENDA[:3]] +
                  [f"TOTAL R$ {TOTAL_VENDA}"])
    s.clicar("Fechar")

    s.js("__t.menu('Financeiro')")
    s.esperar_texto("Troco inicial")
    dia = time.strftime("%d-%m-%Y")
    caminho, area = s.salvar_pdf("Imprimir", f"Caixa do dia {dia}.pdf", "caixa do dia")
    verificar_pdf(caminho, area, "caixa do dia",
                  ["CAIXA DO DIA", time.strftime("%d/%m/%Y"), "Troco inicial",
                   f"Movimento {MOVIMENTOS} de troco", "Conferido por"], "caixa")
    verificar_folhas(caminho, "caixa do dia", "Hora Descrição Forma Valor", r"\d\d:\d\d ",
                     r"[^:]+: entradas |Entradas: ")
    levadas = s.js("!!document.querySelector('.area-impressao .folha-seguinte')")
    medida(f"caixa do dia: as últimas linhas começam uma folha com os totais: {levadas}")

    s.js("__t.menu('Relatórios')")
    esperar(lambda: s.js("!!__t.botao('Imprimir / PDF') && !__t.botao('Imprimir / PDF').disabled"),
            30)
    inicio = time.strftime("01-%m-%Y")
    caminho, area = s.salvar_pdf("Imprimir / PDF", f"Faturamento {inicio} a {dia}.pdf",
                                 "relatório de faturamento")
    verificar_pdf(caminho, area, "relatório de faturamento", ["FATURAMENTO", TOTAL_VENDA],
                  "relatorio")

    s.clicar("Compras por fornecedor")
    verificar(bool(s.esperar_texto(f"Distribuidora número {FORNECEDORES} de peças")),
              "o relatório de compras por fornecedor lista os fornecedores")
    esperar(lambda: s.js("!!__t.botao('Imprimir / PDF') && !__t.botao('Imprimir / PDF').disabled"),
            30)
    time.sleep(0.3)
    caminho, area = s.salvar_pdf("Imprimir / PDF", f"Compras por fornecedor {inicio} a {dia}.pdf",
                                 "relatório de compras por fornecedor")
    verificar_pdf(caminho, area, "relatório de compras por fornecedor",
                  ["COMPRAS POR", f"Distribuidora número {FORNECEDORES} de peças",
                   f"Total {FORNECEDORES}"], "relatorio-compras")
    verificar_folhas(caminho, "relatório de compras por fornecedor",
                     "FORNECEDOR PEDIDOS TOTAL PEDIDO RECEBIDO", r"Distribuidora número ",
                     r"Total ")
    levadas = s.js("!!document.querySelector('.area-impressao .folha-seguinte')")
    medida(f"compras por fornecedor: as últimas linhas começam uma folha com o total: {levadas}")


def clicar_botao(s, texto):
    """A click with the mouse on the page's button of that text, as a clerk clicks it."""
    x0, y0 = origem()
    x, y = s.js(f"(() => {{ const r = __t.botao({json.dumps(texto)}).getBoundingClientRect(); "
                "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()")
    clicar_em(x0 + x, y0 + y)


def dialogo_aberto(s, titulo):
    return s.js(f"[...document.querySelectorAll('[role=dialog] h2')]"
                f".some((h) => h.textContent === {json.dumps(titulo)})")


def enter_depois_de_imprimir(s, numero):
    """A print button beside the next action, clicked with the mouse, its print dialog closed
    without printing: Enter goes on to the next action, never to another print. The finished
    sale's "Nova venda" (a sale by barcode at the counter), a sale's "Fechar", the order's print
    "Fechar"."""
    def sem_outra_impressao(descricao, botao, titulo):
        clicar_botao(s, botao)
        verificar(esperar(lambda: janela("Imprimir"), 30, 0.02) is not None,
                  f"{descricao}: \"{botao}\" abre \"Imprimir\"")
        time.sleep(0.5)
        teclas("Escape")
        esperar(lambda: janela("Imprimir") is None, 10, 0.05)
        time.sleep(0.5)
        foco = s.js("document.activeElement?.textContent.trim() ?? ''")
        teclas("Return")
        time.sleep(1.5)
        verificar(janela("Imprimir") is None and not dialogo_aberto(s, titulo),
                  f"{descricao}: fechada \"Imprimir\", o foco está em \"{foco}\" e Enter segue "
                  f"(fecha \"{titulo}\") sem imprimir de novo")

    s.js("__t.menu('Venda balcão')")
    s.clicar("Nova venda")
    esperar(lambda: s.js("document.activeElement?.placeholder?.startsWith('Código de barras')"),
            10)
    subprocess.run(["xdotool", "type", "--delay", "20", CODIGO_PRODUTO], check=True)
    teclas("Return")
    s.esperar_texto(PRODUTO)
    s.clicar("Lançar pagamento")
    s.clicar("Finalizar venda")
    concluida = esperar(lambda: s.js(
        "[...document.querySelectorAll('[role=dialog] h2')].map((h) => h.textContent)"
        ".find((t) => / concluída$/.test(t) && t !== 'Venda concluída') ?? ''"), 20)
    if verificar(bool(concluida), f"a venda no balcão termina ({concluida})"):
        esperar(lambda: s.js("!__t.botao('Imprimir cupom').disabled"), 10)
        sem_outra_impressao("a venda concluída", "Imprimir cupom", concluida)
    abrir_venda(s)
    sem_outra_impressao("a venda da lista", "Imprimir cupom", "Venda nº 1")
    if abrir_impressao_os(s, numero):
        esperar(lambda: s.js("!__t.botao('Imprimir / salvar PDF').disabled"), 20)
        sem_outra_impressao("a impressão da OS", "Imprimir / salvar PDF",
                            f"Imprimir · OS nº {numero:06d}")


def menu_de_texto(s):
    """The text-field menu of the engine, in Portuguese (looked at in the screenshot)."""
    s.js("__t.menu('Clientes')")
    esperar(lambda: s.js("!!document.querySelector('input')"), 20)
    antes = len(janelas())
    s.clicar_na_pagina("input", 3)
    aberto = esperar(lambda: len(janelas()) > antes, 10, 0.05)
    verificar(bool(aberto), "o botão direito num campo de texto abre o menu do campo")
    time.sleep(0.3)
    foto(os.path.join(PASTA_PNG, "menu-campo-de-texto.png"))
    teclas("Escape")


def dialogo_abrir(s, casa):
    """"Escolher pasta..." of the Backup screen opens in the user's home: accepting it at once
    chooses the home."""
    s.js("__t.menu('Backup')")
    verificar(bool(s.clicar("Escolher pasta...")), "o Backup oferece \"Escolher pasta...\"")
    titulo = "Pasta extra para os backups (pendrive, OneDrive, Google Drive...)"
    aberto = esperar(lambda: janela(titulo), 20, 0.05)
    verificar(aberto is not None, "abre o diálogo de pastas do programa com o título da página")
    time.sleep(0.5)
    foto(os.path.join(PASTA_PNG, "dialogo-pasta.png"))
    teclas("Return")
    verificar(bool(s.esperar_texto("Pasta extra definida.", 20)) and
              bool(s.esperar_texto(casa, 10)),
              "o diálogo abriu na pasta do usuário (é ela que fica escolhida), não na de trabalho")


def png_pequeno(caminho, largura, altura, cor):
    """A plain PNG of one colour."""
    def bloco(tipo, dados):
        return (struct.pack(">I", len(dados)) + tipo + dados +
                struct.pack(">I", zlib.crc32(tipo + dados) & 0xFFFFFFFF))
    linhas = b"".join(b"\0" + bytes(cor) * largura for _ in range(altura))
    with open(caminho, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                bloco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0)) +
                bloco(b"IDAT", zlib.compress(linhas)) + bloco(b"IEND", b""))


def escolher_logo(s, casa):
    """The logo's file picker (the page's <input type=file>) is the program's own dialog, in
    Portuguese: it opens in the home, shows the pictures ("Imagens") with Brazilian dates (looked
    at in the screenshot), and the picture chosen there reaches the page."""
    novo = os.path.join(casa, "logo-novo.png")
    png_pequeno(novo, 120, 40, (200, 30, 30))
    with open(os.path.join(casa, "anotacoes.txt"), "w") as f:
        f.write("não é imagem\n")
    s.js("__t.menu('Minha empresa')")
    seletor = json.dumps('[title="Escolher imagem"]')
    imagem = f"document.querySelector({seletor})?.querySelector('img')?.src ?? ''"
    esperar(lambda: s.js(f"!!document.querySelector({seletor})"), 20)
    antes = s.js(imagem)
    s.clicar_na_pagina(json.loads(seletor))
    aberto = esperar(lambda: janela("Escolher arquivo"), 20, 0.05)
    verificar(aberto is not None, "o logotipo é escolhido no diálogo do programa, "
                                  "\"Escolher arquivo\"")
    if not aberto:
        return
    time.sleep(0.8)
    foto(os.path.join(PASTA_PNG, "dialogo-logo.png"))
    subprocess.run(["xdotool", "type", "--delay", "10", novo], check=True)
    teclas("Return")
    verificar(bool(esperar(lambda: s.js(imagem) not in ("", antes), 20)),
              "a imagem escolhida vai para o logotipo da página")
    s.clicar("Desfazer")


class Cupsd:
    """A print service of the test's own: cupsd in the foreground on a private folder and socket,
    with a shop's two queues whose devices are files: "Balcao" (the default, for A4) and
    "Termica" (the 80 mm roll's, whose driver's paper is 80 mm wide, in two lengths)."""

    PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "BALCAO.PPD"
*Manufacturer: "Zantu"
*Product: "(Fila de teste)"
*ModelName: "Fila de teste"
*ShortNickName: "Fila de teste"
*NickName: "Fila de teste"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
"""

    # A receipt printer's driver, as they name their sizes: the paper is 80 mm (227 pt) wide.
    PPD_TERMICA = (PPD.replace("BALCAO.PPD", "TERMICA.PPD")
                   .split("*OpenUI *PageSize")[0] + """*OpenUI *PageSize: PickOne
*DefaultPageSize: X80MMY200MM
*PageSize X80MMY200MM: ""
*PageSize X80MMY297MM: ""
*CloseUI: *PageSize
*DefaultImageableArea: X80MMY200MM
*ImageableArea X80MMY200MM: "0 0 227 567"
*ImageableArea X80MMY297MM: "0 0 227 842"
*DefaultPaperDimension: X80MMY200MM
*PaperDimension X80MMY200MM: "227 567"
*PaperDimension X80MMY297MM: "227 842"
""")

    def __init__(self, pasta):
        self.pasta = pasta
        self.socket = os.path.join(pasta, "cups.sock")
        self.saidas = {fila: os.path.join(pasta, "saida", f"{fila.lower()}.prn")
                       for fila in ("Balcao", "Termica")}
        self.processo = None

    def iniciar(self):
        p = self.pasta
        for d in ("spool", "cache", "state", "tmp", "log", "saida"):
            os.makedirs(os.path.join(p, d), exist_ok=True)
        # cupsd runs its filters as its own user, who must reach the spool through this folder.
        os.chmod(p, 0o755)
        os.chmod(os.path.join(p, "saida"), 0o777)
        with open(os.path.join(p, "cupsd.conf"), "w") as f:
            # Job files are written at once (they are read back), not half a minute later.
            f.write(f"LogLevel info\nListen {self.socket}\nBrowsing No\nWebInterface No\n"
                    "DirtyCleanInterval 0\n"
                    "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                    "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                    "  </Limit>\n</Policy>\n")
        with open(os.path.join(p, "cups-files.conf"), "w") as f:
            f.write(f"FileDevice Yes\nServerRoot {p}\nStateDir {p}/state\nCacheDir {p}/cache\n"
                    f"RequestRoot {p}/spool\nTempDir {p}/tmp\nAccessLog {p}/log/access_log\n"
                    f"ErrorLog {p}/log/error_log\nPageLog {p}/log/page_log\n"
                    f"Printcap {p}/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
            if os.geteuid() != 0:
                # Not root: the service runs as this user, who is also its administrator.
                import grp
                import pwd
                usuario = pwd.getpwuid(os.geteuid()).pw_name
                grupo = grp.getgrgid(os.getegid()).gr_name
                f.write(f"User {usuario}\nGroup {grupo}\nSystemGroup {grupo}\n")
        for nome, ppd in [("balcao.ppd", self.PPD), ("termica.ppd", self.PPD_TERMICA)]:
            with open(os.path.join(p, nome), "w") as f:
                f.write(ppd)
        if not shutil.which("cupsd") or not shutil.which("lpadmin"):
            return "cupsd ou lpadmin não estão instalados (pacotes cups e cups-client)"
        self.processo = subprocess.Popen(
            ["cupsd", "-f", "-c", os.path.join(p, "cupsd.conf"), "-s",
             os.path.join(p, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(p, "cupsd.stderr"), "w"))
        if not esperar(lambda: os.path.exists(self.socket) or self.processo.poll() is not None,
                       20, 0.05) or self.processo.poll() is not None:
            erro = open(os.path.join(p, "cupsd.stderr")).read().strip()
            self.processo = None
            return f"cupsd não abriu ({erro or 'sem mensagem'})"
        try:
            for fila, descricao in [("Balcao", "Balcão"), ("Termica", "Térmica 80 mm")]:
                self.admin("lpadmin", "-p", fila, "-D", descricao, "-E",
                           "-v", f"file://{self.saidas[fila]}", "-P",
                           os.path.join(p, f"{fila.lower()}.ppd"))
            self.admin("lpadmin", "-d", "Balcao")
        except subprocess.CalledProcessError as e:
            return f"a fila de teste não foi criada: {e.stderr.strip()}"
        return None

    def admin(self, *comando):
        subprocess.run(comando, check=True, capture_output=True, text=True,
                       env=dict(os.environ, CUPS_SERVER=self.socket))

    def impresso(self, fila):
        """What the queue's device received, once it has: waits for it."""
        saida = self.saidas[fila]
        chegou = esperar(lambda: os.path.exists(saida) and os.path.getsize(saida) > 0, 30, 0.01)
        return saida if chegou else None

    def esvaziar(self):
        for saida in self.saidas.values():
            if os.path.exists(saida):
                os.remove(saida)

    def controle(self, numero):
        """The job's attributes as the service keeps them (the spool's control file)."""
        caminho = os.path.join(self.pasta, "spool", f"c{numero:05d}")
        return open(caminho, "rb").read() if os.path.exists(caminho) else b""

    def parar(self):
        if not self.processo:
            return
        self.processo.send_signal(signal.SIGTERM)
        try:
            self.processo.wait(30)
        except subprocess.TimeoutExpired:
            self.processo.kill()
            self.processo.wait()


def imprimir_cupom(s):
    """The open sale's "Imprimir cupom": the program's dialog, once it is up."""
    s.clicar("Imprimir cupom")
    dialogo = esperar(lambda: janela("Imprimir"), 30, 0.01)
    time.sleep(0.3)
    return dialogo


def abrir_venda(s):
    s.js("__t.menu('Venda balcão')")
    s.clicar("Vendas")
    esperar(lambda: s.js(f"__t.linha({json.dumps(TOTAL_VENDA)})"), 20)
    s.esperar_texto("Comprovante de venda")


def comeca_em_pdf(descricao):
    """Enter in the dialog asks where to save: "Salvar como PDF" was chosen; Escape leaves it."""
    teclas("Return")
    salvar = esperar(lambda: janela("Salvar como PDF"), 20, 0.02)
    verificar(salvar is not None, descricao)
    teclas("Escape")
    esperar(lambda: janela("Salvar como PDF") is None and janela("Imprimir") is None, 10, 0.05)


def impressora(s, cups, pasta_dados):
    """A shop with an A4 printer (the default) and a thermal one: each paper starts where it went
    last on this computer, a roll that went nowhere yet starts at the printer whose paper is 80 mm
    wide, a sheet sent to the roll's printer is told and goes only when confirmed, a printer that is
    gone gives way to the default, and a refusal is told in Portuguese."""
    motivo = cups.iniciar()
    if motivo:
        print(f"pulado: impressão pela fila do CUPS: {motivo}", flush=True)
        return
    try:
        # Until now every paper went to "Salvar como PDF": with printers installed, that is where
        # both start, not at the default printer.
        s.js("__t.menu('Financeiro')")
        s.esperar_texto("Troco inicial")
        s.clicar("Imprimir")
        verificar(esperar(lambda: janela("Imprimir"), 30, 0.01) is not None,
                  "com impressoras instaladas, a janela \"Imprimir\" abre")
        time.sleep(0.3)
        comeca_em_pdf("o A4 começa em \"Salvar como PDF\", onde o A4 foi da última vez")
        abrir_venda(s)
        area = s.js("__t.area()")
        imprimir_cupom(s)
        foto(os.path.join(PASTA_PNG, "dialogo-imprimir.png"))
        comeca_em_pdf("o rolo começa em \"Salvar como PDF\", onde o rolo foi da última vez")

        # A computer where the roll went nowhere yet (its sheets were saved as PDF): the first
        # receipt starts at the thermal printer, whose paper is 80 mm wide, not at the default
        # (job 1).
        arquivo = os.path.join(pasta_dados, "impressao.json")
        with open(arquivo, "w") as f:
            json.dump({"a4": {"pdf": True}}, f)
        imprimir_cupom(s)
        foto(os.path.join(PASTA_PNG, "dialogo-imprimir-rolo-novo.png"))
        teclas("Return")
        verificar(bool(cups.impresso("Termica")) and not os.path.exists(cups.saidas["Balcao"]),
                  "o primeiro cupom começa na impressora de 80 mm, não na padrão (A4)")
        cups.esvaziar()

        # The thermal printer, where the roll went last; two copies; Enter prints (job 2).
        imprimir_cupom(s)
        teclas("Tab", "ctrl+a")
        subprocess.run(["xdotool", "type", "2"], check=True)
        inicio = time.monotonic()
        teclas("Return")
        chegou = cups.impresso("Termica")
        fim = time.monotonic()
        verificar(bool(chegou), "o trabalho chega à fila escolhida e sai no arquivo da impressora")
        if chegou:
            time.sleep(0.5)
            medida(f"impressora: do \"Imprimir\" ao trabalho impresso pelo CUPS "
                   f"{1000 * (fim - inicio):.0f} ms; {os.path.getsize(chegou) / 1000:.1f} kB")
            impresso = os.path.join(PASTA_PNG, "impressora-cupom.pdf")
            shutil.copy(chegou, impresso)
            verificar(open(impresso, "rb").read(5) == b"%PDF-", "a impressora recebe um PDF")
            verificar_pdf(impresso, area, "cupom na impressora", ["Venda nº 1", CLIENTE],
                          "impressora-cupom")
            controle = esperar(lambda: cups.controle(2), 10, 0.05) or b""
            verificar(b"\x21\x00\x06copies\x00\x04" + struct.pack(">i", 2) in controle,
                      "o trabalho pede 2 cópias")
            rolo = math.ceil(area["altura"])
            verificar(f"Custom.80x{rolo}mm".encode() in controle,
                      f"o trabalho pede o papel do rolo: 80 × {rolo} mm")
            verificar("Venda 1 - Comprovante de venda".encode() in controle,
                      "o trabalho leva o nome do documento")

        # The next receipt goes where the last one went: Enter alone prints on the thermal one.
        cups.esvaziar()
        imprimir_cupom(s)
        teclas("Return")
        verificar(bool(cups.impresso("Termica")) and not os.path.exists(cups.saidas["Balcao"]),
                  "o próximo cupom começa na térmica, onde o rolo foi da última vez")
        s.clicar("Fechar")

        # The A4 sheet to the counter's printer, two rows up from "Salvar como PDF" (job 4): each
        # paper goes to a queue of its own, and the next receipt still starts at the thermal one.
        cups.esvaziar()
        s.js("__t.menu('Financeiro')")
        s.esperar_texto("Troco inicial")
        s.clicar("Imprimir")
        verificar(esperar(lambda: janela("Imprimir"), 30, 0.01) is not None,
                  "o caixa do dia abre a janela \"Imprimir\"")
        time.sleep(0.3)
        teclas("Up", "Up", "Return")
        chegou = cups.impresso("Balcao")
        verificar(bool(chegou) and not os.path.exists(cups.saidas["Termica"]),
                  "o A4 vai para a fila escolhida, a do balcão")
        if chegou:
            time.sleep(0.5)
            impresso = os.path.join(PASTA_PNG, "impressora-a4.pdf")
            shutil.copy(chegou, impresso)
            info = pdf_info(impresso)
            verificar(abs(info["largura"] - 595.3) < 0.5 and abs(info["altura"] - 841.9) < 0.5,
                      f"a impressora do balcão recebe uma folha A4 (obtido {info['largura']} × "
                      f"{info['altura']} pt)")
            png(impresso, "impressora-a4")
            controle = esperar(lambda: cups.controle(4), 10, 0.05) or b""
            verificar(b"\x00\x05media\x00\x02A4" in controle, "o trabalho pede o papel A4")
        cups.esvaziar()

        # The sheet to the thermal printer: under the list the dialog says it does not fit the
        # roll (a line that makes it taller), as soon as that printer is chosen and again when it
        # opens there; the clerk who means it still prints it there (job 5), and back at the
        # counter's printer (job 6) the sheets start there again.
        def caixa_do_dia():
            s.clicar("Imprimir")
            esperar(lambda: janela("Imprimir"), 30, 0.01)
            time.sleep(0.3)
            return janela("Imprimir")

        na_folha = caixa_do_dia()
        teclas("Down")
        time.sleep(0.3)
        no_rolo = janela("Imprimir")
        verificar(na_folha and no_rolo and no_rolo[5] > na_folha[5],
                  "o A4 na térmica: o diálogo diz que a folha não cabe no rolo (uma linha a mais, "
                  f"{na_folha and na_folha[5]} → {no_rolo and no_rolo[5]} px)")
        foto(os.path.join(PASTA_PNG, "dialogo-imprimir-a4-no-rolo.png"))
        teclas("Return")
        verificar(bool(cups.impresso("Termica")) and not os.path.exists(cups.saidas["Balcao"]),
                  "o A4 ainda vai para a térmica, quando o usuário confirma")
        cups.esvaziar()
        reaberto = caixa_do_dia()
        verificar(na_folha and reaberto and reaberto[5] > na_folha[5],
                  "o diálogo que abre na térmica, onde o A4 foi, já traz o aviso")
        teclas("Up", "Return")
        verificar(bool(cups.impresso("Balcao")) and not os.path.exists(cups.saidas["Termica"]),
                  "de volta ao balcão, o A4 sai na impressora de folha")
        cups.esvaziar()
        abrir_venda(s)
        imprimir_cupom(s)
        teclas("Return")
        verificar(bool(cups.impresso("Termica")) and not os.path.exists(cups.saidas["Balcao"]),
                  "depois do A4 no balcão, o cupom ainda começa na térmica")

        # A printer that is gone: the dialog starts at the default one again.
        cups.esvaziar()
        cups.admin("lpadmin", "-x", "Termica")
        imprimir_cupom(s)
        teclas("Return")
        verificar(bool(cups.impresso("Balcao")),
                  "a térmica removida: o cupom começa na impressora padrão")
        lembrados = json.load(open(os.path.join(pasta_dados, "impressao.json")))
        verificar(lembrados == {"a4": {"impressora": "Balcao"}, "rolo": {"impressora": "Balcao"}},
                  f"cada papel lembra o seu destino na pasta de dados (obtido {lembrados})")

        # A queue that refuses jobs: the program says so in Portuguese and nothing else happens.
        cups.admin("cupsreject", "Balcao")
        cups.esvaziar()
        imprimir_cupom(s)
        teclas("Return")
        aviso = esperar(lambda: janela("Imprimir"), 20, 0.05)
        verificar(aviso is not None, "uma fila que recusa trabalhos: o programa avisa")
        time.sleep(0.3)
        foto(os.path.join(PASTA_PNG, "aviso-impressora.png"))
        teclas("Return")
        time.sleep(1)
        verificar(not os.path.exists(cups.saidas["Balcao"]) and janela("Imprimir") is None,
                  "nada é impresso e o aviso fecha")
        s.clicar("Fechar")
    finally:
        cups.parar()
        verificar(cups.processo.poll() is not None, "o cupsd do teste para pelo seu pid")
        shutil.rmtree(cups.pasta, ignore_errors=True)


def pagina_embutida():
    """The program prints the page it embeds, ui/dist as it was when the program was built. A page
    built before its sources last changed (the program built again without `make ui`), or a
    program built before its page, prints what the sources no longer say: every check of the
    documents would fail for it, so that is told first and alone."""
    dist = os.path.join(UI, "dist", "index.html")
    feita = os.path.getmtime(dist) if os.path.exists(dist) else 0
    novas = sorted(os.path.relpath(os.path.join(pasta, a), UI)
                   for pasta, _, arquivos in os.walk(os.path.join(UI, "src")) for a in arquivos
                   if os.path.getmtime(os.path.join(pasta, a)) > feita)
    return verificar(feita and not novas and os.path.getmtime(PROGRAMA) >= feita,
                     "o programa embute a página das fontes de hoje (ui/dist feita depois de "
                     "ui/src e antes do programa; senão: make build)"
                     + (f" (mais novas que ui/dist: {novas[:3]})" if novas else ""))


def main():
    if not pagina_embutida():
        return
    base = tempfile.mkdtemp(prefix="zantu-impressao-")
    casa = os.path.join(base, "casa")
    documentos = os.path.join(casa, "Documentos")
    os.makedirs(documentos)
    os.makedirs(os.path.join(base, "config"))
    with open(os.path.join(base, "config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOCUMENTS_DIR="$HOME/Documentos"\n')
    # The file dialogs in their detailed view, as a user who switched to it keeps them: sizes,
    # types and dates in columns.
    with open(os.path.join(base, "config", "QtProject.conf"), "w") as f:
        f.write("[FileDialog]\nviewMode=Detail\n")
    shutil.rmtree(PASTA_PNG, ignore_errors=True)
    os.makedirs(PASTA_PNG)

    ponte = Ponte(HARNESS, base)
    try:
        numero, numero_seis = semear(ponte)
    finally:
        ponte.parar()

    # Its own folder, open to the service's own user (cupsd runs its filters as "lp").
    cups = Cupsd(tempfile.mkdtemp(prefix="zantu-cups-"))
    # As on a shop's desktop: a window manager decides who has the keyboard.
    wm = gerenciador_de_janelas()
    programa = Programa(PROGRAMA, SAIDA, base, "impressao",
                        ambiente={"CUPS_SERVER": cups.socket, "LANG": "C.UTF-8"})
    try:
        dt = programa.pagina()
        verificar(dt is not None, "a página abriu")
        if not dt:
            return
        s = Sessao(programa, dt, documentos)
        verificar(bool(s.esperar_texto("Entrar")), "a tela de entrada aparece")
        s.js(AJUDA_JS)
        time.sleep(0.5)
        s.clicar_na_pagina("input")
        subprocess.run(["xdotool", "type", "--delay", "20", "admin"], check=True)
        teclas("Tab")
        subprocess.run(["xdotool", "type", "--delay", "20", "admin123"], check=True)
        teclas("Return")
        verificar(bool(s.esperar_texto("Ordens de serviço")), "entra com as teclas do usuário")

        nova = memoria_em_repouso(s, "ao abrir")
        s.js(AJUDA_JS)
        telas_do_dia(s, numero)
        documentos_os(s, numero)
        memoria_em_repouso(s, "após as telas do dia e 8 impressões", nova)
        teclado_no_dialogo(s, numero)
        substituir(s, numero)
        outros_documentos(s)
        garantia_numa_folha(s, numero_seis)
        if s.tempos_pdf:
            t = sorted(s.tempos_pdf)
            medida(f"PDF gravado após \"Salvar\": mediana {1000 * t[len(t) // 2]:.0f} ms, "
                   f"maior {1000 * t[-1]:.0f} ms ({len(t)} documentos)")
        menu_de_texto(s)
        dialogo_abrir(s, casa)
        escolher_logo(s, casa)
        impressora(s, cups, os.path.join(base, "dados", "Zantu OS"))
        enter_depois_de_imprimir(s, numero)
    finally:
        codigo, _ = programa.encerrar()
        if wm:
            wm.terminate()
            wm.wait(10)
    verificar(codigo == 0, f"o programa termina com código 0 (obtido {codigo})")


if __name__ == "__main__":
    main()
    print(f"{len(falhas)} falhas", flush=True)
    sys.exit(1 if falhas else 0)
