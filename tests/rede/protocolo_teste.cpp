// The wire records and the pure rules both sides share: who is local, which bodies and answers
// read, which addresses and ports are accepted, where the probe goes and how long a request may
// take.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/config.hpp"
#include "nucleo/estado.hpp"
#include "rede/cliente.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

TEST(Protocolo, AdmissionTable) {
  const std::pair<const char*, bool> casos[] = {
      {"10.0.0.1", true},
      {"10.255.255.255", true},
      {"127.0.0.1", true},
      {"127.8.9.10", true},
      {"172.16.0.1", true},
      {"172.31.255.254", true},
      {"172.15.0.1", false},
      {"172.32.0.1", false},
      {"192.168.1.37", true},
      {"192.169.0.1", false},
      {"169.254.3.4", true},
      {"100.64.0.1", false},
      {"0.0.0.0", false},
      {"8.8.8.8", false},
      {"203.0.113.5", false},
      {"::1", true},
      {"::", false},
      {"fc00::1", true},
      {"fdff::1", true},
      {"fe80::1", true},
      {"febf::1", true},
      {"fec0::1", false},
      {"2001:db8::1", false},
      {"::ffff:192.168.0.1", true},
      {"::ffff:203.0.113.5", false},
      {"::192.168.0.1", false},
      {"", false},
      {"nao-e-ip", false},
      {"192.168.0.1:80", false},
  };
  for (const auto& [ip, local] : casos) EXPECT_EQ(ip_rede_local_verificar(ip), local) << ip;
}

// The media type matches without regard to case, after trimming spaces and ignoring parameters
// after ';'; a +json suffix counts only with a subtype before it, and extra letters after json do
// not.
TEST(Protocolo, JsonContentTypes) {
  for (const char* t : {"application/json", "application/json; charset=utf-8", "Application/JSON",
                        "application/vnd.x+json", " application/json ;x=1"}) {
    EXPECT_TRUE(tipo_json_aceito(t)) << t;
  }
  for (const char* t : {"", "text/plain", "application/jsonx", "application/+json", "json",
                        "text/json", "application/x-www-form-urlencoded"}) {
    EXPECT_FALSE(tipo_json_aceito(t)) << t;
  }
}

// 400 is for text that is not JSON at all (empty, broken, or with trailing text); 422 is for JSON
// of the wrong shape: no cmd, a cmd that is not a string, a bare string, an array that is not
// [cmd, args], or a top-level key given twice.
TEST(Protocolo, PedidoRefusalsAndForms) {
  const std::pair<const char*, int> recusas[] = {
      {"", 400},
      {"{nao json", 400},
      {"{} x", 400},
      {"{\"args\":{}}", 422},
      {"{\"cmd\":1}", 422},
      {"{\"cmd\":null}", 422},
      {"\"ping\"", 422},
      {"[]", 422},
      {"[\"a\",1,2]", 422},
      {"{\"cmd\":\"a\",\"cmd\":\"b\"}", 422},
      {"{\"cmd\":\"a\",\"args\":1,\"args\":2}", 422},
  };
  for (const auto& [corpo, status] : recusas) {
    const auto p = pedido_ler(corpo);
    ASSERT_FALSE(p) << corpo;
    EXPECT_EQ(p.error().status, status) << corpo;
  }
  // Unknown members are ignored and an absent args reads as null.
  auto p = pedido_ler(R"({"cmd":"ping","x":5})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->cmd, "ping");
  EXPECT_TRUE(p->args.is_null());
  // The two-element array form [cmd, args] is read like the object form.
  p = pedido_ler(R"(["os_obter",{"id":3}])");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->args, Json({{"id", 3}}));
  // A key repeated inside the arguments is left to the dispatcher, which names the argument.
  p = pedido_ler(R"({"cmd":"os_obter","args":{"id":1,"id":2}})");
  ASSERT_TRUE(p);
  EXPECT_TRUE(json_repeticao(p->args["id"], false));
}

TEST(Protocolo, InfoServidorWrittenAndRead) {
  // The name holds a quote and a newline, which the written text must escape.
  const InfoServidor info = info_servidor_montar("Loja \"Zé\"\n", 7420);
  // Members are written in the fixed order produto, versao, empresa, porta, and the text reads
  // back to the same record.
  EXPECT_EQ(info_servidor_texto(info),
            R"({"produto":"zevuruz","versao":"1.0.0","empresa":"Loja \"Zé\"\n","porta":7420})");
  EXPECT_EQ(info_servidor_ler(info_servidor_texto(info)), info);
  // A stray byte in the stored name is replaced, never refused: the server still answers.
  EXPECT_EQ(info_servidor_texto(info_servidor_montar("Loja\xff", 1)),
            R"({"produto":"zevuruz","versao":"1.0.0","empresa":"Loja)"
            "\xef\xbf\xbd"
            R"(","porta":1})");
  // The four values may also come as an array in that order, with whitespace around it, CR, LF and
  // tab included.
  EXPECT_EQ(info_servidor_ler(R"( ["x","2","E",0] )"
                              "\r\n\t"),
            (InfoServidor{"x", "2", "E", 0}));
  // Members may come in any order, unknown ones are ignored and empty strings are allowed.
  EXPECT_TRUE(info_servidor_ler(R"({"porta":1,"empresa":"","versao":"","produto":"p","z":[]})"));
  // The key and its signature travel after the four, and a value of another type is no key.
  InfoServidor provada = info;
  provada.chave = std::string(64, 'a');
  provada.assinatura = std::string(128, 'b');
  EXPECT_TRUE(info_servidor_texto(provada).ends_with(R"("porta":7420,"chave":")" + provada.chave +
                                                     R"(","assinatura":")" + provada.assinatura +
                                                     R"("})"));
  EXPECT_EQ(info_servidor_ler(info_servidor_texto(provada)), provada);
  // A chave that is not a string reads as an empty key instead of refusing the whole record.
  EXPECT_EQ(info_servidor_ler(
                R"({"produto":"p","versao":"","empresa":"","porta":1,"chave":1,"assinatura":[]})")
                ->chave,
            "");
  // Refused: porta missing, above 65535, written as a fraction or as a string, a repeated member,
  // trailing text, a three-element array and null.
  for (const char* ruim : {
           R"({"produto":"zevuruz","versao":"1.0.0","empresa":""})",
           R"({"produto":"zevuruz","versao":"1.0.0","empresa":"","porta":70000})",
           R"({"produto":"zevuruz","versao":"1.0.0","empresa":"","porta":7420.0})",
           R"({"produto":"zevuruz","versao":"1.0.0","empresa":"","porta":"7420"})",
           R"({"produto":"zevuruz","produto":"x","versao":"1.0.0","empresa":"","porta":1})",
           R"({"produto":"zevuruz","versao":"1.0.0","empresa":"","porta":1} x)",
           R"(["zevuruz","1.0.0",""])",
           "null",
       }) {
    EXPECT_FALSE(info_servidor_ler(ruim)) << ruim;
  }
}

TEST(Protocolo, RespostaWrittenAndRead) {
  // Every member is written, in the order ok, erro, token, versao, with null for the absent ones.
  EXPECT_EQ(resposta_para_json(true, std::nullopt, std::nullopt),
            R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})");
  EXPECT_EQ(resposta_para_json(nullptr, "Não \"x\"", std::nullopt),
            R"({"ok":null,"erro":"Não \"x\"","token":null,"versao":"1.0.0"})");
  // Only versao is required; any string is taken there and unknown members are ignored.
  auto r = resposta_ler(R"({"versao":"9","ok":[1],"erro":"e","outro":1})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ok, Json::array({1}));
  EXPECT_EQ(r->erro, "e");
  EXPECT_FALSE(r->token);
  r = resposta_ler(R"({"versao":"1.0.0"})");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok.is_null());
  // Refused: no versao or a non-string one, a repeated member, an erro that is not a string,
  // trailing text, plain text and an array.
  for (const char* ruim : {R"({"ok":true})", R"({"ok":true,"versao":1})",
                           R"({"versao":"1","versao":"2"})", R"({"versao":"1","erro":5})",
                           R"({"versao":"1"} {})", "Internal Server Error", R"(["a"])"}) {
    EXPECT_FALSE(resposta_ler(ruim)) << ruim;
  }
}

// An answer read for the page, its `ok` never built, is taken and refused as the reader that
// builds it takes and refuses it, and its `ok` is the bytes that came.
TEST(Protocolo, AnAnswerIsCheckedWithoutBuildingItsValue) {
  // 64 levels is the most accepted; fundo_demais goes one past it.
  const std::string fundo = std::string(64, '[') + std::string(64, ']');
  const std::string fundo_demais = std::string(65, '[') + std::string(65, ']');
  struct Caso {
    std::string texto;
    std::string ok;  // the text of `ok` the page gets; "" when refused
  };
  const Caso casos[] = {
      {R"({"ok":[1,{"a":"é\"}{","b":[]}],"erro":null,"token":null,"versao":"1.0.0"})",
       R"([1,{"a":"é\"}{","b":[]}])"},
      {" {\n \"versao\" : \"9\", \"outro\": {\"ok\": 1},\"ok\" :\t{\"x\": -1.5e3} ,\"erro\":null} ",
       R"({"x": -1.5e3})"},
      {R"({"versao":"1","o\u006b":"a,b}","token":"t","gravado":"Venda nº 8"})", R"("a,b}")"},
      {R"({"versao":"1","ok":18446744073709551615})", "18446744073709551615"},
      {R"({"versao":"1","ok":)" + fundo.substr(1, 126) + "}", fundo.substr(1, 126)},
      {R"({"versao":"1"})", ""},
      {R"({"versao":"1","erro":"Cliente não encontrado.","ok":null})", "null"},
      {R"({"versao":"1","gravado":[1]})", ""},
  };
  for (const Caso& c : casos) {
    const auto lida = resposta_ler(c.texto);
    const auto conferida = resposta_conferir(c.texto);
    ASSERT_TRUE(lida) << c.texto << ": " << lida.error();
    ASSERT_TRUE(conferida) << c.texto << ": " << conferida.error();
    const TrechoJson& ok = conferida->ok;
    // ok.inicio and ok.tamanho index into the original text, and the slice parsed again equals
    // what the building reader got.
    EXPECT_EQ(c.texto.substr(ok.inicio, ok.tamanho), c.ok) << c.texto;
    EXPECT_EQ(c.ok.empty() ? Json() : json_ler(c.ok), lida->ok) << c.texto;
    EXPECT_EQ(conferida->resposta.erro, lida->erro) << c.texto;
    EXPECT_EQ(conferida->resposta.token, lida->token) << c.texto;
    EXPECT_EQ(conferida->resposta.gravado, lida->gravado) << c.texto;
    EXPECT_EQ(conferida->resposta.versao, lida->versao) << c.texto;
    // The checked answer never holds ok's value; the page reads it from the slice.
    EXPECT_TRUE(conferida->resposta.ok.is_null());
  }
  // Refused in the same words, wherever the fault lies.
  const std::string longo(erro_texto_maximo + 1, 'e');
  for (const std::string& ruim : {
           std::string(R"({"ok":["a)") + "\xff" + R"("],"versao":"1"})",
           std::string(R"({"ok":{"a":"\ud800"},"versao":"1"})"),
           std::string(R"({"ok":[1e999],"versao":"1"})"),
           R"({"ok":)" + fundo_demais + R"(,"versao":"1"})",
           std::string(R"({"ok":[1,],"versao":"1"})"),
           std::string(R"({"ok":[1],"versao":"1"} x)"),
           std::string(R"({"ok":[1],"versao":"1")"),
           std::string(R"({"ok":1,"versao":"1","ok":2})"),
           std::string(R"({"versao":"1","erro":"a","erro":"b"})"),
           R"({"ok":null,"erro":")" + longo + R"(","versao":"1"})",
           std::string(R"({"ok":true})"),
           std::string(R"({"ok":true,"versao":1})"),
           std::string(R"({"versao":"1","erro":5})"),
           std::string(R"({"versao":"1","token":{}})"),
           std::string(R"(["a"])"),
           std::string("Internal Server Error"),
       }) {
    const auto lida = resposta_ler(ruim);
    const auto conferida = resposta_conferir(ruim);
    ASSERT_FALSE(lida) << ruim;
    ASSERT_FALSE(conferida) << ruim;
    // Both readers must fail with the same message, one that begins with the shared prefix and
    // never carries a library exception's text.
    EXPECT_EQ(conferida.error(), lida.error()) << ruim;
    EXPECT_TRUE(conferida.error().starts_with("resposta ilegível: ")) << conferida.error();
    EXPECT_EQ(conferida.error().find("exception"), std::string::npos) << conferida.error();
  }
  EXPECT_EQ(resposta_conferir(R"({"ok":{"a":"\ud800"},"versao":"1"})").error(),
            "resposta ilegível: metade de um par \\u (U+D800 a U+DFFF) sem a outra (byte 19)");
  // A key repeated inside `ok` is the page's to read, as its JSON reader does.
  const std::string repetida_dentro = R"({"ok":{"a":1,"a":2},"versao":"1"})";
  // The reader that builds ok refuses the repeated key, while resposta_conferir accepts it and
  // slices all 13 bytes of the inner object.
  EXPECT_FALSE(resposta_ler(repetida_dentro));
  EXPECT_EQ(resposta_conferir(repetida_dentro)->ok.tamanho, std::string(R"({"a":1,"a":2})").size());
}

// Printable ASCII and tab pass unchanged; a non-ASCII byte or DEL anywhere empties the whole value
// instead of being stripped.
TEST(Protocolo, HeaderValues) {
  EXPECT_EQ(cabecalho_texto("PC-01\tsala"), "PC-01\tsala");
  EXPECT_EQ(cabecalho_texto("Balcão"), "");
  EXPECT_EQ(cabecalho_texto("a\x7f"), "");
  EXPECT_EQ(cabecalho_texto(""), "");
}

TEST(Protocolo, PortSetting) {
  // An optional leading plus and 0 to 65535 are accepted; surrounding spaces, a sign alone, a
  // minus and digits past the range, however many, are refused.
  const std::pair<const char*, std::optional<uint16_t>> textos[] = {
      {"7500", 7500},
      {"+7500", 7500},
      {"0", 0},
      {"65535", 65535},
      {"65536", {}},
      {"70000", {}},
      {"-1", {}},
      {" 7500", {}},
      {"7500 ", {}},
      {"", {}},
      {"+", {}},
      {"abc", {}},
      {"99999999999999999999", {}},
  };
  for (const auto& [texto, porta] : textos) EXPECT_EQ(porta_texto_ler(texto), porta) << texto;

  // rede_porta_ler falls back to 7420 when rede.porta is unset or unreadable, and accepts the plus
  // form.
  teste::PastaTemporaria pasta;
  auto estado = estado_preparar(pasta.caminho());
  auto banco = estado->banco.travar();
  EXPECT_EQ(rede_porta_ler(*banco), 7420);
  config_gravar(*banco, "rede.porta", "+7500");
  EXPECT_EQ(rede_porta_ler(*banco), 7500);
  config_gravar(*banco, "rede.porta", "letras");
  EXPECT_EQ(rede_porta_ler(*banco), 7420);
}

TEST(Protocolo, ConnectAddressIsHostAndPortOnly) {
  const std::pair<const char*, const char*> bons[] = {
      {"  http://192.168.0.10/ ", "192.168.0.10:7420"},
      {"192.168.0.10:8000", "192.168.0.10:8000"},
      {"servidor-loja", "servidor-loja:7420"},
      {"http://http://pc_balcao.local//", "pc_balcao.local:7420"},
      {"[fe80::1]", "[fe80::1]:7420"},
      {"[fe80::1]:7500", "[fe80::1]:7500"},
  };
  for (const auto& [dado, esperado] : bons) EXPECT_EQ(endereco_normalizar(dado), esperado) << dado;

  const std::string vazio = "Informe o endereço do servidor (ex.: 192.168.0.10).";
  // Input that is empty once spaces, scheme and slashes are dropped gets the prompt, not the
  // invalid-address message.
  for (const char* d : {"", "   ", "http://", "///"}) {
    EXPECT_EQ(endereco_normalizar(d).error(), vazio) << d;
  }
  // Refused: https or an uppercase scheme, IPv6 without brackets, a path, user, query or space, an
  // empty, zero, signed or out-of-range port, and malformed brackets; unlike porta_texto_ler, port
  // 0 is refused here.
  for (const char* d : {"https://192.168.0.10", "fe80::1", "192.168.0.10/api", "u@192.168.0.10",
                        "192.168.0.10:", "192.168.0.10:0", "192.168.0.10:70000", "192.168.0.10:+80",
                        "192.168.0.10?x", "a b", "[fe80::1", "[fe80::1]x", "HTTP://x"}) {
    const auto r = endereco_normalizar(d);
    ASSERT_FALSE(r) << d;
    EXPECT_TRUE(r.error().starts_with("Endereço inválido.")) << d << ": " << r.error();
  }
}

TEST(Protocolo, DiscoveryTargetsAndLocalAddress) {
  // Fields in order: name, address, broadcast, then two flags.
  const std::vector<InterfaceRede> interfaces = {
      {"lo", "127.0.0.1", std::nullopt, true, true},
      {"docker0", "172.17.0.1", "172.17.255.255", false, false},
      {"wan", "203.0.113.7", "203.0.113.255", true, false},
      {"eth0", "10.1.2.3", "10.1.255.255", true, false},
      {"eth0:1", "10.1.9.9", "10.1.255.255", true, false},
      {"ppp0", "198.51.100.1", std::nullopt, true, false},
  };
  // The general broadcast comes first, then each interface's broadcast in order, once: docker0
  // (first flag false) and ppp0 (no broadcast) add none, eth0:1 repeats eth0's, and a public
  // network is not left out.
  EXPECT_EQ(alvos_descoberta(interfaces, 7421),
            (std::vector<std::string>{"255.255.255.255:7421", "203.0.113.255:7421",
                                      "10.1.255.255:7421"}));
  // With no interfaces only the general broadcast remains.
  EXPECT_EQ(alvos_descoberta({}, 7421), std::vector<std::string>{"255.255.255.255:7421"});
  // The shop's network is preferred to a public address of the same computer.
  EXPECT_EQ(ip_local_escolher(interfaces), "10.1.2.3");
  // A public address is taken only when no private one qualifies; loopback and docker0 alone give
  // none.
  EXPECT_EQ(ip_local_escolher({interfaces[0], interfaces[2]}), "203.0.113.7");
  EXPECT_EQ(ip_local_escolher({interfaces[0], interfaces[1]}), std::nullopt);
}

TEST(Protocolo, ForwardingDeadlines) {
  using namespace std::chrono_literals;
  // Photo commands and backup_fazer get 120 seconds; the match is on the whole name, so
  // backup_fazer_x gets the 30 seconds of every other command.
  for (const char* cmd : {"os_foto_adicionar", "os_foto_excluir", "os_fotos", "backup_fazer"}) {
    EXPECT_EQ(encaminhar_tempo_limite(cmd), 120s) << cmd;
  }
  for (const char* cmd : {"ping", "os_obter", "backup_info", "auth_entrar", "backup_fazer_x"}) {
    EXPECT_EQ(encaminhar_tempo_limite(cmd), 30s) << cmd;
  }
  EXPECT_EQ(info_tempo_limite, 5s);
}

}  // namespace
}  // namespace zantu
