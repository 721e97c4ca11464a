#!/usr/bin/env python3
"""A new shop's first day in the real program, under openbox, by the mouse and the keys of the X
server (xdotool), once at 1000 × 660 and once at 1240 × 800: the first-run steps, the catalogue, a
client with a device, an order from intake through its estimate (items added and removed by
Enter), approval, payment, delivery and warranty, a refused estimate, a counter sale found by
words typed without accents, a bill paid, the cash day, the shop's e-mail, users and a purchase;
each document printed to a private print service's two queues (an A4 laser and an 80 mm thermal
printer whose devices are files) and turned into PNG. The DevTools protocol only reads where
things are, what holds the focus, and takes the screenshots a person looks at afterwards
(<output>/dia/<size>/). Answers 77 where no X server, openbox, xdotool or cupsd can run.

usage: xvfb-run -a -s "-screen 0 1400x900x24" dia_teste.py <zantu-os> <zantu-ponte> <output folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files beside the sources
from apoio import Programa, esperar, falhas, gerenciador_de_janelas, verificar
from dia import Dia, acentos_no_teclado, imprimir, tamanho_da_janela
from impressao_teste import Cupsd, pagina_embutida

PROGRAMA, SAIDA = sys.argv[1], sys.argv[3]
EMPRESA = "Oficina São João Batista Assistência Técnica em Celulares e Informática"
EMAIL = "atendimento@oficinasaojoaobatista.com.br"
CLIENTE = "Maria Aparecida Conceição dos Santos Gonçalves"
CLIENTE_2 = "João Antônio Guimarães Araújo"
BUSCA_ORCAMENTO = "Adicionar do catálogo: serviço, peça ou código de barras"
# Services of 28 to 32 letters at R$ 1.000,00 or more; products of long names, one of R$ 10.000,00.
SERVICOS = [("Troca de placa principal Moto G84", "129000", "1.290,00"),
            ("Reparo do circuito de carga USB-C", "104500", "1.045,00"),
            ("Recuperação de dados do SSD NVMe", "189000", "1.890,00"),
            ("Troca da câmera traseira 50 MP", "110000", "1.100,00"),
            ("Microsoldagem de chip de áudio", "100000", "1.000,00")]
PRODUTOS = [("Display AMOLED original com aro para Motorola Moto G84 5G", "118990", "1.189,90",
             "7890000000017", "5"),
            ("Bateria original 5000 mAh Motorola", "100000", "1.000,00", "7890000000024", "3"),
            ("Notebook recondicionado Dell Latitude i7 32 GB", "1000000", "10.000,00",
             "7890000000031", "2"),
            ("Película de vidro 3D premium", "2500", "25,00", "7890000000048", "40")]


def espera(segundos=0.8):
    time.sleep(segundos)


def primeiro_uso(d):
    d.ver("Como este computador vai usar o programa?", 60)
    d.foto("01-modo")
    d.teclas("Return")
    verificar(bool(d.ver("Sua assistência")), "o passo da assistência aparece")
    verificar(d.foco() == "input:Nome da assistência *", "o nome da assistência tem o foco")
    d.campo("Nome da assistência", EMPRESA)
    d.campo("CNPJ ou CPF", "11222333000181", esperado="11.222.333/0001-81")
    d.campo("Telefone / WhatsApp", "4833330000", esperado="(48) 3333-0000")
    d.foto("02-empresa")
    d.teclas("Return")
    verificar(bool(d.ver("Administrador")), "o passo do administrador aparece")
    d.campo("Nome", "Ana Lúcia Conceição")
    d.campo("Usuário (para entrar)", "ana")
    d.campo("Senha", "senha123")
    d.campo("Repita a senha", "senha123")
    d.foto("03-administrador")
    d.teclas("Return")
    verificar(bool(d.ver("Guarde sua chave de recuperação")), "a chave de recuperação aparece")
    d.foto("04-chave")
    d.teclas("space", "Return")
    verificar(bool(d.ver("Olá, Ana", 30)), "o início aparece")
    d.foto("05-inicio")


def catalogo(d):
    d.menu("Catálogo")
    d.foto("10-catalogo-vazio")

    def item(botao, nome, preco, esperado, codigo=None, estoque=None):
        d.clicar(botao)
        espera(0.5)
        verificar(d.foco() == "input:Nome *", f"\"{botao}\" abre no nome")
        d.campo("Nome", nome)
        d.campo("Preço de venda", preco, esperado=esperado)
        if codigo:
            d.campo("Código de barras", codigo)
            d.campo("Estoque inicial", estoque, esperado=False)
        d.teclas("Return")
        verificar(bool(esperar(lambda: d.dialogo() is None, 10, 0.1)),
                  f"Enter salva \"{nome}\"")

    for nome, preco, esperado in SERVICOS:
        item("+ Novo serviço", nome, preco, esperado)
    for nome, preco, esperado, codigo, estoque in PRODUTOS:
        item("+ Novo produto", nome, preco, esperado, codigo, estoque)
    d.foto("11-catalogo")


def clientes(d):
    d.menu("Clientes")
    d.clicar("+ Novo cliente")
    espera()
    d.campo("Nome", CLIENTE)
    d.campo("CPF", "52998224725", esperado="529.982.247-25")
    d.campo("WhatsApp", "48988887777", esperado=False)
    d.foto("20-cliente-novo")
    d.teclas("Return")
    verificar(bool(esperar(lambda: d.dialogo() == CLIENTE, 10, 0.1)), "o cliente abre salvo")
    d.clicar("+ Adicionar aparelho")
    espera()
    verificar(d.foco() == "select:Tipo", f"o aparelho novo abre em \"Tipo\" (foco: {d.foco()})")
    d.escolher("Tipo", "Celular")
    d.campo("Marca", "Motorola")
    d.campo("Modelo", "Moto G84 5G")
    d.campo("Nº de série / IMEI", "356789012345678", esperado=False)
    d.foto("21-aparelho-novo")
    d.teclas("Return")
    verificar(bool(esperar(lambda: d.dialogo() == CLIENTE, 10, 0.1)), "o aparelho é salvo")
    d.foto("22-cliente")
    d.teclas("Escape")
    espera(0.4)


def adicionar_ao_orcamento(d, busca):
    d.campo(BUSCA_ORCAMENTO, busca)
    espera(1.2)
    d.teclas("Return")
    espera()
    if d.dialogo():
        d.teclas("Return")
        esperar(lambda: d.dialogo() is None, 10, 0.1)
    foco = d.foco()
    verificar(foco == f"input:{BUSCA_ORCAMENTO}",
              f"depois de \"{busca}\" o foco volta à busca do catálogo (foco: {foco})")


def remover_por_enter(d, nome, nome_foto):
    """The row's × by the keyboard, then Enter on the confirmation: it closes, the item goes,
    the focus is on the catalogue search again."""
    d.js(f"document.querySelector('[aria-label=\"Remover {nome}\"]').focus()")
    d.teclas("Return")
    aberta = esperar(lambda: d.dialogo() == "Remover item", 10, 0.1)
    verificar(bool(aberta), f"\"Remover item\" pergunta antes de remover {nome}")
    verificar(d.foco() == "button:Remover", "o botão \"Remover\" tem o foco")
    d.foto(nome_foto)
    d.teclas("Return")
    fechou = esperar(lambda: d.dialogo() is None, 10, 0.1)
    verificar(bool(fechou), "Enter remove e fecha a confirmação")
    espera(0.5)
    verificar(d.dialogo() is None, "a confirmação continua fechada")
    itens = d.js("document.querySelector('table[aria-label=Itens]').innerText")
    verificar(nome not in itens, f"{nome} saiu do orçamento")
    foco = d.foco()
    verificar(foco == f"input:{BUSCA_ORCAMENTO}",
              f"depois de remover, o foco vai à busca do catálogo (foco: {foco})")


def nova_os(d, busca_cliente, defeito, nome_foto):
    d.menu("Ordens de serviço")
    d.clicar("+ Nova OS")
    espera()
    d.digitar(busca_cliente)
    espera(1.2)
    d.foto(f"{nome_foto}-busca")
    d.teclas("Return")
    espera(1.2)
    d.teclas("space")
    espera()
    verificar(d.foco() == "textarea:Defeito relatado pelo cliente *",
              f"o aparelho escolhido leva ao defeito (foco: {d.foco()})")
    d.digitar(defeito)
    d.foto(nome_foto)
    d.clicar("Abrir OS")
    return verificar(bool(d.ver("OS aberta.", 20)), "a OS abre")


def nas_duas_filas(d, cups, nome, aba=None):
    """The print dialog's document (its tab `aba`) on A4 to the counter's queue and on the roll to
    the thermal one; the dialog stays open."""
    if aba:
        d.clicar(aba)
    d.clicar("A4")
    imprimir(d, cups, "Balcao", f"{nome}-a4")
    d.clicar("Cupom 80 mm")
    imprimir(d, cups, "Termica", f"{nome}-80")


def os_do_dia(d, cups):
    nova_os(d, "conceicao", "Não carrega, caiu na água e a tela pisca", "30-nova-os")
    d.foto("31-os-aberta")
    d.clicar("Orçamento")
    espera()
    for busca in ["placa principal", "recuperacao de dados", "camera traseira", "pelicula"]:
        adicionar_ao_orcamento(d, busca)
    d.foto("32-orcamento")
    remover_por_enter(d, "Película de vidro 3D premium", "33-remover")
    d.clicar("Remover Troca da câmera traseira 50 MP")
    verificar(bool(esperar(lambda: d.dialogo() == "Remover item", 10, 0.1)),
              "o × da linha pergunta antes de remover")
    d.teclas("Return")
    verificar(bool(esperar(lambda: d.dialogo() is None, 10, 0.1)),
              "Enter depois de um clique remove e fecha a confirmação")
    d.foto("34-orcamento-depois")
    d.js("scrollTo(0, 0)")
    d.clicar("Imprimir")
    espera()
    nas_duas_filas(d, cups, "os1-orcamento", "Orçamento")
    d.clicar("Fechar")
    d.clicar("Orçamento aprovado")
    verificar(bool(d.ver("Orçamento aprovado.", 15)), "o orçamento é aprovado")
    d.clicar("Execução")
    d.campo("Diagnóstico (o que o técnico encontrou)",
            "Placa oxidada perto do conector; SSD com setores ruins.")
    d.campo("Laudo / serviço executado (sai na entrega)",
            "Placa principal trocada. Dados recuperados para pendrive do cliente.")
    d.foto("35-execucao")
    d.js("scrollTo(0, 0)")
    d.clicar("Salvar alterações")
    verificar(bool(d.ver("Alterações salvas.", 15)), "o laudo é salvo")
    d.clicar("Serviço concluído")
    verificar(bool(d.ver("Serviço concluído.", 15)), "o serviço é concluído")
    d.clicar("Pagamento")
    espera()
    # A part on credit, by Enter on "Forma"; the rest in cash with change, by Enter on the value.
    d.escolher("Forma", "A prazo (receber depois)")
    d.campo("Valor", "200000", esperado="2.000,00")
    d.escolher("Forma", "A prazo (receber depois)")
    d.teclas("Return")
    verificar(bool(d.ver("Lançado a prazo.", 15)), "Enter em \"Forma\" lança a prazo")
    d.escolher("Forma", "Dinheiro")
    d.campo("Valor recebido", "120000", esperado="1.200,00")
    verificar(bool(d.ver("Troco: R$ 20,00")), "o troco aparece")
    d.foto("36-pagamento")
    d.teclas("Return")
    verificar(bool(d.ver("Pagamento registrado.", 15)), "Enter no valor registra o pagamento")
    d.js("scrollTo(0, 0)")
    d.clicar("Entregar ao cliente")
    verificar(bool(d.ver("OS entregue.", 15)), "a OS é entregue")
    d.foto("37-entregue")
    d.clicar("Comprovante de entrega")
    espera()
    d.foto("38-impressao-entrega")
    nas_duas_filas(d, cups, "os1-entrega")
    nas_duas_filas(d, cups, "os1-garantia", "Termo de garantia")
    d.clicar("Fechar")

    # The warranty order of the delivered one.
    d.clicar("Abrir OS em garantia")
    espera()
    verificar(d.foco() == "textarea:Defeito relatado pelo cliente *",
              "a OS em garantia abre no defeito")
    d.digitar("Voltou a não carregar depois de uma semana")
    d.foto("39-garantia")
    d.clicar("Abrir OS")
    verificar(bool(d.ver("Garantia da OS nº 000001", 20)), "a OS em garantia abre vinculada")
    d.clicar("Imprimir entrada")
    nas_duas_filas(d, cups, "os3-entrada")
    d.clicar("Fechar")


def os_recusada(d, cups):
    d.menu("Ordens de serviço")
    d.clicar("+ Nova OS")
    espera()
    d.clicar("+ Cliente novo")
    espera()
    d.campo("Nome", CLIENTE_2)
    d.campo("WhatsApp", "48977776666", esperado=False)
    d.teclas("Return")
    aparelho = esperar(lambda: d.dialogo() == "Novo equipamento", 10, 0.1)
    verificar(bool(aparelho) and d.foco() == "select:Tipo",
              f"o cliente novo leva ao aparelho novo, em \"Tipo\" (foco: {d.foco()})")
    d.escolher("Tipo", "Notebook")
    d.campo("Marca", "Dell")
    d.campo("Modelo", "Latitude 5420 i7")
    d.teclas("Return")
    espera(1.2)
    d.digitar("Não liga depois de queda de energia")
    d.foto("40-nova-os-notebook")
    d.clicar("Abrir OS")
    d.ver("OS aberta.", 20)
    d.foto("41-os-notebook-entrada")
    d.clicar("Orçamento")
    for busca in ["notebook recondicionado", "microsoldagem", "reparo do circuito"]:
        adicionar_ao_orcamento(d, busca)
    remover_por_enter(d, "Microsoldagem de chip de áudio", "42-remover")
    d.foto("43-orcamento-notebook")
    d.js("scrollTo(0, 0)")
    d.clicar("Orçamento não aprovado")
    espera()
    verificar(d.foco() == "input:Motivo (opcional)", "a recusa abre no motivo")
    d.digitar("Cliente achou caro, vai comprar um novo")
    d.foto("44-recusa")
    d.teclas("Return")
    verificar(bool(d.ver("Orçamento não aprovado.", 15)), "o orçamento é recusado")
    d.foto("45-recusada")
    d.js("scrollTo(0, 0)")
    d.clicar("Imprimir")
    espera()
    nas_duas_filas(d, cups, "os2-orcamento-recusado", "Orçamento")
    d.clicar("Fechar")
    d.clicar("Devolver ao cliente e encerrar")
    verificar(bool(d.ver("Aparelho devolvido.", 15)), "o aparelho é devolvido")
    d.clicar("Comprovante de devolução")
    nas_duas_filas(d, cups, "os2-devolucao")
    d.clicar("Fechar")


def venda(d, cups):
    d.menu("Venda balcão")
    verificar(d.foco() == "input:Código de barras ou nome do produto/serviço",
              "a venda abre na busca")
    for busca in ["pelicula", "bateria original"]:
        d.digitar(busca)
        espera(1.2)
        d.teclas("Return")
        espera()
    d.digitar("7890000000031")
    d.teclas("Return")
    espera()
    d.foto("50-venda")
    itens = d.js("document.querySelector('table[aria-label=\"Itens da venda\"]').innerText")
    verificar(all(n in itens for n in ["Película de vidro 3D premium",
                                        "Bateria original 5000 mAh Motorola",
                                        "Notebook recondicionado Dell Latitude i7 32 GB"]),
              "as buscas sem acento e o código acham os três itens")
    d.escolher("Forma", "PIX")
    d.teclas("Return")
    verificar(bool(d.ver("Finalizar venda") and
                   esperar(lambda: d.foco() == "button:Finalizar venda", 10, 0.1)),
              "Enter em \"Forma\" lança o pagamento e o foco vai a \"Finalizar venda\"")
    d.teclas("Return")
    verificar(bool(esperar(lambda: (d.dialogo() or "").endswith("concluída"), 15, 0.1)),
              "a venda é concluída")
    d.foto("51-venda-concluida")
    imprimir(d, cups, "Termica", "venda1-cupom-80", botao="Imprimir cupom")
    imprimir(d, cups, "Balcao", "venda1-cupom-balcao", botao="Imprimir cupom")
    d.clicar("Nova venda")


def financeiro(d, cups):
    d.menu("Financeiro")
    d.clicar("Contas a pagar")
    d.clicar("+ Nova conta")
    espera()
    d.campo("Descrição", "Aluguel da loja — dezembro de 2026, sala 3 do Centro Comercial")
    d.campo("Valor total", "320000", esperado="3.200,00")
    d.foto("60-nova-conta")
    d.teclas("Return")
    espera(1.2)
    d.clicar("Pagar")
    espera()
    verificar(d.foco() == "select:Forma", "\"Pagar\" abre em \"Forma\"")
    d.escolher("Forma", "PIX")
    d.foto("61-pagar")
    d.teclas("Return")
    verificar(bool(esperar(lambda: d.dialogo() is None, 10, 0.1)), "Enter em \"Forma\" paga")
    d.clicar("A receber")
    espera()
    d.foto("62-receber")
    d.clicar("Caixa do dia")
    for botao, valor, texto in [("+ Suprimento", "20000", "Troco inicial do caixa"),
                                ("− Sangria", "50000", "Depósito no banco")]:
        d.clicar(botao)
        espera()
        d.digitar(valor)
        d.teclas("Tab")
        d.digitar(texto)
        d.teclas("Return")
        esperar(lambda: d.dialogo() is None, 10, 0.1)
    verificar(bool(d.ver("R$ 880,00")), "o dinheiro na gaveta: 200 + 1.180 − 500")
    d.foto("63-caixa")
    imprimir(d, cups, "Balcao", "caixa-a4", botao="Imprimir")
    imprimir(d, cups, "Termica", "caixa-termica", botao="Imprimir")


def configuracoes(d):
    d.menu("Minha empresa")
    d.campo("E-mail", EMAIL)
    d.campo("Site ou Instagram", "www.oficinasaojoaobatista.com.br")
    d.foto("70-empresa")
    d.clicar("Salvar")
    verificar(bool(d.ver("Dados da empresa salvos.", 15)), "a empresa é salva com o e-mail")
    d.menu("Usuários")
    for nome, login, perfil in [("Francisco Cristóvão Bittencourt", "francisco", "Técnico"),
                                ("Luíza Helena Martins Cavalcanti", "luiza", "Atendente")]:
        d.clicar("+ Novo usuário")
        espera()
        d.campo("Nome", nome)
        d.campo("Usuário (para entrar)", login)
        d.escolher("Perfil", perfil)
        d.campo("Senha", "senha456")
        d.campo("Repita a senha", "senha456")
        d.teclas("Return")
        verificar(bool(esperar(lambda: d.dialogo() is None, 10, 0.1)), f"{nome} é salvo")
    d.foto("71-usuarios")


def compra(d):
    d.menu("Compras")
    d.clicar("+ Novo pedido")
    espera()
    d.clicar("+ Novo")
    espera()
    d.digitar("Distribuidora Catarinense de Peças e Acessórios Eletrônicos Ltda")
    d.teclas("Return")
    foco = esperar(lambda: d.foco() == "input:Previsão de entrega", 10, 0.1)
    verificar(bool(foco), f"o fornecedor feito no pedido leva a \"Previsão de entrega\" "
                          f"(foco: {d.foco()})")
    d.campo("Adicionar produto: nome ou código de barras", "bateria original")
    espera(1.2)
    d.teclas("Return")
    espera()
    d.foto("80-pedido")
    d.clicar("Salvar e marcar enviado")
    espera(1.2)
    d.teclas("Escape")
    d.foto("81-compras")


def telas(d):
    """Every screen of the sidebar as the day left it."""
    for nome in ["Início", "Ordens de serviço", "Equipamentos", "Estoque", "Fornecedores",
                 "Comissões", "Relatórios", "Status e garantia", "Textos e mensagens", "Backup",
                 "Rede", "Sobre"]:
        d.menu(nome)
        espera(1)
        d.foto("90-" + nome.lower().replace(" ", "-"))


def um_dia(largura, altura):
    pasta = os.path.join(SAIDA, "dia", f"{largura}x{altura}")
    shutil.rmtree(pasta, ignore_errors=True)
    base = tempfile.mkdtemp(prefix="zantu-dia-")
    cups = Cupsd(tempfile.mkdtemp(prefix="zantu-cups-"))
    motivo = cups.iniciar()
    if motivo:
        print(f"pulado: {motivo}", flush=True)
        return False
    programa = Programa(PROGRAMA, SAIDA, base, f"dia-{largura}",
                        ambiente={"CUPS_SERVER": cups.socket, "LANG": "C.UTF-8",
                                  "TZ": "America/Sao_Paulo"})
    try:
        dt = programa.pagina()
        if not verificar(dt is not None, "a página abriu"):
            return True
        verificar(bool(esperar(lambda: tamanho_da_janela(largura, altura), 30, 0.5)),
                  f"a janela tem {largura} × {altura}")
        d = Dia(dt, pasta)
        d.ajuda()
        inicio = time.monotonic()
        for parte in (primeiro_uso, catalogo, clientes):
            parte(d)
        os_do_dia(d, cups)
        os_recusada(d, cups)
        venda(d, cups)
        financeiro(d, cups)
        configuracoes(d)
        compra(d)
        telas(d)
        print(f"medida {largura} × {altura}: o dia em {time.monotonic() - inicio:.0f} s, "
              f"{len(d.fotos)} fotos em {pasta}", flush=True)
    finally:
        codigo, _ = programa.encerrar()
        cups.parar()
        shutil.rmtree(cups.pasta, ignore_errors=True)
        shutil.rmtree(base, ignore_errors=True)
    verificar(codigo == 0, f"o programa termina com código 0 (obtido {codigo})")
    return True


def main():
    faltam = [p for p in ("xdotool", "openbox", "pdftoppm", "cupsd") if not shutil.which(p)]
    if not os.environ.get("DISPLAY") or faltam:
        print(f"pulado: sem servidor X ou sem {faltam}", flush=True)
        return 77
    if not pagina_embutida():
        return 1
    verificar(acentos_no_teclado(), "o teclado tem as letras acentuadas")
    wm = gerenciador_de_janelas()
    try:
        tamanhos = [(1000, 660), (1240, 800)]
        if len(sys.argv) > 4:
            tamanhos = [tuple(int(n) for n in sys.argv[4].split("x"))]
        for largura, altura in tamanhos:
            if not um_dia(largura, altura):
                return 77
    finally:
        if wm:
            wm.terminate()
            wm.wait(10)
    print(f"{len(falhas)} falhas", flush=True)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
