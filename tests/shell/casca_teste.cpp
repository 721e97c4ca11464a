// The desktop shell's rules that need no window: the autostart entry, which links may be opened,
// what the page prints and the printers' side of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "shell/destino_impressao.hpp"
#include "shell/documento_impresso.hpp"
#include "shell/impressoras.hpp"
#include "shell/inicio_automatico.hpp"
#include "shell/links.hpp"

namespace zantu {
namespace {

TEST(Links, OnlyMailTelephoneAndWebAddresses) {
  for (const char* sim : {"https://wa.me/5511999999999?text=Ol%C3%A1", "http://x", "HTTPS://X",
                          "mailto:a@b.c", "tel:+5511999999999"}) {
    EXPECT_TRUE(link_permitido(sim)) << sim;
  }
  for (const char* nao : {"file:///etc/passwd", "javascript:alert(1)", "zantu://app/", "https:x",
                          "ftp://x", "", " https://x", "data:text/html,x"}) {
    EXPECT_FALSE(link_permitido(nao)) << nao;
  }
}

// The Exec line must give the program back its path as one argument, whatever it holds; only the
// installed program's entry names the icon the package puts in the desktop's theme.
TEST(InicioAutomatico, ExecQuotesThePathAndAddsMinimizado) {
  struct Caso {
    std::string executavel;
    std::string exec;
    std::string icone;
    std::string tryexec;
  };
  const std::string instalado(programa_instalado);
  const Caso casos[] = {
      {instalado, "Exec=\"" + instalado + "\" --minimizado", "Icon=com.brisquel.os",
       "TryExec=" + instalado},
      {"/home/ana/zantu/build/programa/zantu-os",
       R"(Exec="/home/ana/zantu/build/programa/zantu-os" --minimizado)", "",
       "TryExec=/home/ana/zantu/build/programa/zantu-os"},
      {"/opt/Zantu OS/zantu-os", R"(Exec="/opt/Zantu OS/zantu-os" --minimizado)", "",
       "TryExec=/opt/Zantu OS/zantu-os"},
      {"/tmp/a\"b$c`d\\e/zantu-os", R"(Exec="/tmp/a\\"b\\$c\\`d\\\\e/zantu-os" --minimizado)", "",
       R"(TryExec=/tmp/a"b$c`d\\e/zantu-os)"},
      {"/tmp/100%/zantu-os", R"(Exec="/tmp/100%%/zantu-os" --minimizado)", "",
       "TryExec=/tmp/100%/zantu-os"},
  };
  for (const auto& c : casos) {
    std::istringstream linhas(inicio_automatico_conteudo(c.executavel));
    std::string linha, exec, icone, tryexec;
    while (std::getline(linhas, linha)) {
      if (linha.starts_with("Exec=")) exec = linha;
      if (linha.starts_with("Icon=")) icone = linha;
      if (linha.starts_with("TryExec=")) tryexec = linha;
    }
    EXPECT_EQ(exec, c.exec) << c.executavel;
    EXPECT_EQ(icone, c.icone) << c.executavel;
    EXPECT_EQ(tryexec, c.tryexec) << c.executavel;
  }
}

TEST(InicioAutomatico, OnAndOffInTheUsersAutostartFolder) {
  teste::PastaTemporaria pasta;
  const char* anterior = std::getenv("XDG_CONFIG_HOME");
  const std::string guardado = anterior ? anterior : "";
  ::setenv("XDG_CONFIG_HOME", pasta.caminho().c_str(), 1);

  const auto arquivo = pasta.caminho() / "autostart" / "zantu-os.desktop";
  EXPECT_EQ(inicio_automatico_arquivo(), arquivo);
  EXPECT_FALSE(inicio_automatico_ligado());
  inicio_automatico_ligar("/usr/bin/zantu-os");
  EXPECT_TRUE(inicio_automatico_ligado());
  std::ifstream lido(arquivo);
  const std::string texto((std::istreambuf_iterator<char>(lido)), {});
  EXPECT_TRUE(texto.starts_with("[Desktop Entry]\nType=Application\n")) << texto;
  // Turning it on again rewrites the entry; off twice is no error.
  inicio_automatico_ligar("/usr/bin/zantu-os");
  inicio_automatico_desligar();
  inicio_automatico_desligar();
  EXPECT_FALSE(inicio_automatico_ligado());

  // At start: an entry that is off stays off; one a build folder's program wrote (before TryExec
  // existed, too) is written again for the program that starts; the same one is left alone.
  EXPECT_FALSE(inicio_automatico_renovar("/usr/bin/zantu-os"));
  EXPECT_FALSE(inicio_automatico_ligado());
  {
    std::ofstream antiga(arquivo);
    antiga << "[Desktop Entry]\nType=Application\nName=Zantu OS\n"
              "Exec=\"/home/ana/zantu/build/programa/zantu-os\" --minimizado\n";
  }
  EXPECT_TRUE(inicio_automatico_renovar("/usr/bin/zantu-os"));
  std::ifstream renovado(arquivo);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(renovado)), {}),
            inicio_automatico_conteudo("/usr/bin/zantu-os"));
  EXPECT_FALSE(inicio_automatico_renovar("/usr/bin/zantu-os"));
  inicio_automatico_desligar();

  if (anterior) {
    ::setenv("XDG_CONFIG_HOME", guardado.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

// What the page says it prints; anything it could send by mistake still prints somewhere sensible.
TEST(DocumentoImpresso, PaperNameFileAndMediaFromThePagesDescription) {
  struct Caso {
    const char* json;
    Papel papel;
    double altura_mm;
    const char* arquivo;
    const char* midia;
  };
  const Caso casos[] = {
      {R"({"formato": "a4", "altura_mm": 0, "nome": "OS 000123 - Termo de garantia"})", Papel::a4,
       297, "OS 000123 - Termo de garantia.pdf", "A4"},
      {R"({"formato": "cupom", "altura_mm": 143, "nome": "Venda 45 - Comprovante de venda"})",
       Papel::rolo, 143, "Venda 45 - Comprovante de venda.pdf", "Custom.80x143mm"},
      {R"({"formato": "cupom", "altura_mm": 98.4, "nome": "x"})", Papel::rolo, 98.4, "x.pdf",
       "Custom.80x99mm"},
      // A period's dates and what a memory stick refuses in a name become dashes.
      {R"({"formato": "a4", "nome": "Caixa do dia 12/05/2026"})", Papel::a4, 297,
       "Caixa do dia 12-05-2026.pdf", "A4"},
      {R"({"nome": "  a\\b:c*d?e\"f<g>h|i\tj.  "})", Papel::a4, 297, "a-b-c-d-e-f-g-h-i-j.pdf",
       "A4"},
      {R"({"nome": "../../etc/passwd"})", Papel::a4, 297, "-..-etc-passwd.pdf", "A4"},
      // A roll that was not measured, or measured beyond any receipt.
      {R"({"formato": "cupom", "nome": "R"})", Papel::rolo, 297, "R.pdf", "Custom.80x297mm"},
      {R"({"formato": "cupom", "altura_mm": -5, "nome": "R"})", Papel::rolo, 297, "R.pdf",
       "Custom.80x297mm"},
      {R"({"formato": "cupom", "altura_mm": 3, "nome": "R"})", Papel::rolo, 20, "R.pdf",
       "Custom.80x20mm"},
      {R"({"formato": "cupom", "altura_mm": 1e9, "nome": "R"})", Papel::rolo, 5000, "R.pdf",
       "Custom.80x5000mm"},
      {R"({"formato": "cupom", "altura_mm": "150", "nome": "R"})", Papel::rolo, 297, "R.pdf",
       "Custom.80x297mm"},
      // Nothing usable: an A4 sheet called "Documento".
      {"", Papel::a4, 297, "Documento.pdf", "A4"},
      {"[1, 2]", Papel::a4, 297, "Documento.pdf", "A4"},
      {R"({"formato": "carta", "nome": " . "})", Papel::a4, 297, "Documento.pdf", "A4"},
      {R"({"nome": 7})", Papel::a4, 297, "Documento.pdf", "A4"},
  };
  for (const auto& c : casos) {
    const DocumentoImpresso d = documento_ler(c.json);
    EXPECT_EQ(d.papel, c.papel) << c.json;
    EXPECT_DOUBLE_EQ(d.altura_mm, c.altura_mm) << c.json;
    EXPECT_EQ(documento_arquivo(d), c.arquivo) << c.json;
    EXPECT_EQ(documento_midia(d), c.midia) << c.json;
  }
}

// A file name stays within what a file system takes, cut between characters, never inside one.
TEST(DocumentoImpresso, LongNamesAreCutAtACharacterBoundary) {
  DocumentoImpresso d;
  d.nome = std::string(199, 'a') + "çççç";
  const std::string arquivo = documento_arquivo(d);
  EXPECT_EQ(arquivo, std::string(199, 'a') + ".pdf");
  EXPECT_LE(arquivo.size(), 255u);
}

// The cases of one paper in the table of a printed document's measures, which the page's preview
// is held to as well: each line's fields after the paper's name.
std::vector<std::vector<std::string>> casos_medidas(std::string_view papel) {
  std::ifstream arquivo(std::string(ZANTU_TESTES_DIR) + "/shell/medidas_impressao.casos");
  EXPECT_TRUE(arquivo) << "sem tests/shell/medidas_impressao.casos";
  std::vector<std::vector<std::string>> casos;
  for (std::string linha; std::getline(arquivo, linha);) {
    std::istringstream campos(linha);
    std::string nome;
    if (!(campos >> nome) || nome != papel) continue;
    auto& caso = casos.emplace_back();
    for (std::string campo; campos >> campo;) caso.push_back(campo);
  }
  EXPECT_FALSE(casos.empty()) << papel;
  return casos;
}

double numero(const std::string& campo) {
  return std::strtod(campo.c_str(), nullptr);
}

// A sheet's document a little too long for it is drawn smaller, to fit one sheet with a little to
// spare; one that fits is drawn as it is, and so is one that would come out too small to read.
TEST(DocumentoImpresso, ASheetALittleLongerThanTheSheetIsDrawnToFitIt) {
  for (const auto& c : casos_medidas("a4")) {
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(a4_escala(numero(c[0])), numero(c[1]), 5e-7) << c[0];
  }
  EXPECT_NE(a4_escala_js(0.9).find("setProperty('--escala-a4', '0.9000')"), std::string::npos);
  EXPECT_NE(a4_escala_js(1).find("removeProperty('--escala-a4')"), std::string::npos);
}

// A roll measured on its page is as long as the document and its margins, in whole points rounded
// up: never a fraction of a line short, never more than a point to spare.
TEST(DocumentoImpresso, TheRollIsAsLongAsTheDocumentMeasuredInWholePoints) {
  for (const auto& c : casos_medidas("rolo")) {
    ASSERT_EQ(c.size(), 4u);
    DocumentoImpresso d;
    d.papel = Papel::rolo;
    d.altura_mm = rolo_altura_mm(numero(c[0]));
    const double esperada = c[1].ends_with("pt") ? numero(c[1]) * 25.4 / 72 : numero(c[1]);
    EXPECT_NEAR(d.altura_mm, esperada, 1e-9) << c[0];
    EXPECT_EQ(rolo_regra_pagina(d.altura_mm), "@page { size: 80mm " + c[2] + "pt; margin: 6pt 0; }")
        << c[0];
    EXPECT_EQ(documento_midia(d), c[3]) << c[0];
  }
}

// The dialog starts where the paper's documents went last, while that destination still exists;
// otherwise where it always did: the first printer listed (the default), or "Salvar como PDF" —
// save that a roll goes to a printer whose paper is 80 mm wide.
TEST(DestinoImpressao, TheRememberedDestinationWhileItIsThereElseTheFirstRow) {
  const std::vector<Impressora> duas = {{"Laser", "Laser do escritório", true},
                                        {"Termica", "Térmica do balcão", false}};
  // A shop's A4 printers, the default first, and among them its receipt printer.
  const std::vector<Impressora> loja = {{"Laser", "Laser do escritório", true},
                                        {"Jato", "Jato de tinta", false},
                                        {"Termica", "Térmica do balcão", false, true},
                                        {"Xerox", "Xerox do corredor", false}};
  const std::vector<Impressora> duas_termicas = {{"Laser", "Laser", true},
                                                 {"Caixa", "Térmica do caixa", false, true},
                                                 {"Termica", "Térmica do balcão", false, true}};
  const std::vector<Impressora> termica_padrao = {{"Termica", "Térmica", true, true},
                                                  {"Laser", "Laser", false}};
  const std::vector<Impressora> nenhuma;
  struct Caso {
    const char* porque;
    const std::vector<Impressora>& impressoras;
    std::optional<Destino> lembrado;
    Papel papel;
    std::size_t linha;
  };
  const Caso casos[] = {
      {"nada lembrado: a padrão", duas, std::nullopt, Papel::a4, 0},
      {"nada lembrado, sem impressora de 80 mm: a padrão", duas, std::nullopt, Papel::rolo, 0},
      {"nada lembrado, sem impressoras: o PDF", nenhuma, std::nullopt, Papel::rolo, 0},
      {"a térmica lembrada", duas, Destino{"Termica"}, Papel::rolo, 1},
      {"o PDF lembrado", duas, Destino{}, Papel::a4, 2},
      {"o PDF lembrado, sem impressoras", nenhuma, Destino{}, Papel::a4, 0},
      {"a lembrada foi removida", duas, Destino{"Antiga"}, Papel::a4, 0},
      {"a lembrada foi removida, sem impressoras", nenhuma, Destino{"Termica"}, Papel::rolo, 0},
      // The queue's name, not what the list shows.
      {"a descrição não é o nome da fila", duas, Destino{"Térmica do balcão"}, Papel::a4, 0},
      // The roll, where no printer was chosen for it: the 80 mm queue among the A4 ones.
      {"o rolo, nada lembrado: a de 80 mm", loja, std::nullopt, Papel::rolo, 2},
      {"a folha, nada lembrado: a padrão", loja, std::nullopt, Papel::a4, 0},
      {"o rolo, a lembrada foi removida: a de 80 mm", loja, Destino{"Antiga"}, Papel::rolo, 2},
      {"o rolo na laser escolhida: a laser", loja, Destino{"Laser"}, Papel::rolo, 0},
      {"o rolo no jato escolhido: o jato", loja, Destino{"Jato"}, Papel::rolo, 1},
      {"o rolo no PDF escolhido: o PDF", loja, Destino{}, Papel::rolo, 4},
      {"duas de 80 mm: a primeira da lista", duas_termicas, std::nullopt, Papel::rolo, 1},
      {"a de 80 mm é a padrão: ela", termica_padrao, std::nullopt, Papel::rolo, 0},
      {"a de 80 mm é a padrão, a folha: a padrão", termica_padrao, std::nullopt, Papel::a4, 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(destino_inicial(c.impressoras, c.lembrado, c.papel), c.linha) << c.porque;
  }
}

// The dialog speaks up only where the paper cannot come out right: a sheet on a receipt printer.
TEST(DestinoImpressao, AnA4DocumentOnTheRollPrinterIsTold) {
  const Impressora laser{"Laser", "Laser do escritório", true};
  const Impressora termica{"Termica", "Térmica do balcão", false, true};
  const Impressora termica_padrao{"Termica", "Térmica", true, true};
  const std::string aviso = "Este documento é A4 e não cabe no rolo de 80 mm desta impressora.";
  struct Caso {
    const char* porque;
    Papel papel;
    const Impressora* impressora;
    std::string aviso;
  };
  const Caso casos[] = {
      {"A4 na térmica", Papel::a4, &termica, aviso},
      {"A4 na térmica que é a padrão", Papel::a4, &termica_padrao, aviso},
      {"A4 na laser", Papel::a4, &laser, ""},
      {"A4 no PDF", Papel::a4, nullptr, ""},
      {"rolo na térmica", Papel::rolo, &termica, ""},
      {"rolo na laser", Papel::rolo, &laser, ""},
      {"rolo no PDF", Papel::rolo, nullptr, ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(destino_aviso(c.papel, c.impressora), c.aviso) << c.porque;
  }
}

// A queue's paper as CUPS names it: what its driver gives (a PPD's size, turned into a PWG name
// by the print service), what a driverless printer tells, what a user chose with lpoptions.
TEST(Impressoras, ARollPrinterIsOneWhosePaperIs80mmWide) {
  struct Caso {
    const char* padrao;
    std::vector<std::string> suportadas;
    bool rolo;
  };
  const Caso casos[] = {
      // A PPD's 227 × 595 pt page, as cupsd tells it.
      {"custom_80.08x209.9mm_80.08x209.9mm",
       {"custom_80.08x209.9mm_80.08x209.9mm", "custom_57.86x209.9mm_57.86x209.9mm"},
       true},
      {"om_80x200mm_80x200mm", {}, true},
      {"roll_max_80x3000mm", {}, true},
      {"X80MMY210MM", {}, true},
      {"x79.5mmy297mm", {}, true},
      {"Custom.80x150mm", {}, true},
      {"80x297mm", {}, true},
      // The same printer with its 58 mm roll in.
      {"custom_57.86x209.9mm_57.86x209.9mm", {"custom_80.08x209.9mm_80.08x209.9mm"}, false},
      {"X58MMY210MM", {}, false},
      {"iso_a4_210x297mm", {"iso_a4_210x297mm", "custom_80x200mm_80x200mm"}, false},
      {"A4", {}, false},
      {"na_letter_8.5x11in", {}, false},
      // No default medium: what it supports decides.
      {"", {"roll_min_58x10mm", "roll_max_80x3000mm"}, true},
      {"", {"iso_a4_210x297mm", "custom_80x200mm_80x200mm"}, false},
      {"", {"custom_min_25.4x25.4mm", "custom_max_215.9x355.6mm"}, false},
      {"", {"X58MMY210MM"}, false},
      {"", {}, false},
      // A name nobody can read is no size.
      {"bandeja-2", {"om_80x200mm_80x200mm"}, true},
      {"bandeja-2", {}, false},
      {"X", {}, false},
      {"XMMY200MM", {}, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(midia_rolo_80mm(c.padrao, c.suportadas), c.rolo) << c.padrao;
  }
  EXPECT_EQ(midia_largura_mm("iso_a4_210x297mm"), 210);
  EXPECT_EQ(midia_largura_mm("X80MMY210MM"), 80);
  EXPECT_EQ(midia_largura_mm(""), std::nullopt);
}

// Each paper keeps its own destination in the data folder, across runs; a file that is not what
// the program wrote remembers nothing and is replaced by the next print.
TEST(DestinoImpressao, EachPaperIsRememberedInTheDataFolder) {
  teste::PastaTemporaria pasta;
  const auto& p = pasta.caminho();
  EXPECT_FALSE(destinos_carregar(p).a4);
  EXPECT_FALSE(destinos_carregar(p).rolo);

  ASSERT_TRUE(destino_lembrar(p, Papel::a4, Destino{"Laser"}));
  ASSERT_TRUE(destino_lembrar(p, Papel::rolo, Destino{}));
  DestinosLembrados d = destinos_carregar(p);
  EXPECT_EQ(d.a4, Destino{"Laser"});
  EXPECT_EQ(d.rolo, Destino{});
  ASSERT_TRUE(destino_lembrar(p, Papel::rolo, Destino{"Termica"}));
  d = destinos_carregar(p);
  EXPECT_EQ(d.a4, Destino{"Laser"});
  EXPECT_EQ(d.rolo, Destino{"Termica"});
  // Only the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p), {}), 1);

  std::ofstream(destinos_arquivo(p), std::ios::trunc) << "{\"a4\": ";
  EXPECT_FALSE(destinos_carregar(p).a4);
  ASSERT_TRUE(destino_lembrar(p, Papel::a4, Destino{"Laser"}));
  EXPECT_EQ(destinos_carregar(p).a4, Destino{"Laser"});
  EXPECT_FALSE(destinos_carregar(p).rolo);

  // A folder that cannot be written: nothing is remembered, and nothing fails.
  EXPECT_FALSE(destino_lembrar(p / "nao-existe", Papel::a4, Destino{}));
}

TEST(DestinoImpressao, EntriesOfAnotherShapeAreNotRemembered) {
  struct Caso {
    const char* json;
    std::optional<Destino> a4;
    std::optional<Destino> rolo;
  };
  const Caso casos[] = {
      {R"({"a4": {"impressora": "Laser"}, "rolo": {"pdf": true}})", Destino{"Laser"}, Destino{}},
      {R"({"a4": {"impressora": ""}, "rolo": {"pdf": false}})", std::nullopt, std::nullopt},
      {R"({"a4": "Laser", "rolo": {"impressora": 3}})", std::nullopt, std::nullopt},
      {R"({"A4": {"pdf": true}, "rolo": {"pdf": 1}})", std::nullopt, std::nullopt},
      {"[]", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    const DestinosLembrados d = destinos_ler(c.json);
    EXPECT_EQ(d.a4, c.a4) << c.json;
    EXPECT_EQ(d.rolo, c.rolo) << c.json;
    // What is remembered reads back the same.
    const DestinosLembrados relido = destinos_ler(destinos_json(d));
    EXPECT_EQ(relido.a4, d.a4) << c.json;
    EXPECT_EQ(relido.rolo, d.rolo) << c.json;
  }
}

// With no print service to talk to, there is no printer to offer, and a job sent anyway is
// refused with a sentence that says what is wrong.
TEST(Impressoras, WithoutThePrintServiceNoneIsListedAndAJobIsRefusedInPortuguese) {
  teste::PastaTemporaria pasta;
  const std::string servidor = (pasta.caminho() / "cups.sock").string();
  ::setenv("CUPS_SERVER", servidor.c_str(), 1);
  EXPECT_TRUE(impressoras_listar().empty());
  TrabalhoImpressao t;
  t.impressora = {"Balcao", "Balcão", true};
  t.arquivo = (pasta.caminho() / "x.pdf").string();
  std::ofstream(t.arquivo) << "%PDF-1.4\n";
  t.titulo = "OS 000001 - Entrada";
  t.midia = "A4";
  const auto enviado = impressora_enviar(t);
  ASSERT_FALSE(enviado.has_value());
  EXPECT_EQ(enviado.error(),
            "Não foi possível imprimir em \"Balcão\": o serviço de impressão (CUPS) deste "
            "computador não está respondendo.");
  ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace zantu
