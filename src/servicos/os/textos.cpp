/*
 * Reads, defaults and saves the shop's nine free texts, each kept in its own row of the settings
 * store. The table `campos` ties each JSON key to its settings row and its Textos member, so
 * output, reading and saving all walk the same list through the member pointer. textos_obter
 * starts from textos_padrao and overlays each stored text that is not blank. textos_salvar trims
 * and checks all nine, writes all nine in one transaction, then answers what textos_obter reads
 * back. Three command rows expose reading, the defaults and saving.
 */
#include "servicos/os/textos.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

// One text's JSON key, its settings row and a pointer to its Textos member, applied as t.*membro.
struct CampoTexto {
  std::string_view chave;   // the JSON key
  std::string_view config;  // its row in the settings store
  std::string Textos::*membro;
};

// In the byte order of the keys, the order in which a save takes them.
constexpr std::array<CampoTexto, 9> campos{{
    {"condicoes_entrada", "texto.condicoes_entrada", &Textos::condicoes_entrada},
    {"condicoes_entrega", "texto.condicoes_entrega", &Textos::condicoes_entrega},
    {"condicoes_orcamento", "texto.condicoes_orcamento", &Textos::condicoes_orcamento},
    {"termo_garantia", "texto.termo_garantia", &Textos::termo_garantia},
    {"wa_devolucao", "texto.wa_devolucao", &Textos::wa_devolucao},
    {"wa_entrada", "texto.wa_entrada", &Textos::wa_entrada},
    {"wa_garantia", "texto.wa_garantia", &Textos::wa_garantia},
    {"wa_orcamento", "texto.wa_orcamento", &Textos::wa_orcamento},
    {"wa_pronto", "texto.wa_pronto", &Textos::wa_pronto},
}};

}  // namespace

// The record of the save command: eight required texts and wa_devolucao with a default. Each is
// limited to texto_modelo_maximo, with Medida::servico.
constexpr Campo campos_textos[] = {
    {"termo_garantia", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo,
     Medida::servico},
    {"condicoes_entrada", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo,
     Medida::servico},
    {"condicoes_orcamento", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo,
     Medida::servico},
    {"condicoes_entrega", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo,
     Medida::servico},
    {"wa_entrada", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo, Medida::servico},
    {"wa_orcamento", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo, Medida::servico},
    {"wa_pronto", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo, Medida::servico},
    {"wa_garantia", TipoCampo::texto, Leitura::obrigatoria, texto_modelo_maximo, Medida::servico},
    {"wa_devolucao", TipoCampo::texto, Leitura::padrao, texto_modelo_maximo, Medida::servico},
};
constexpr Registro registro_textos{"Textos", campos_textos};

Textos textos_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_textos);
  Textos t;
  t.termo_garantia = o.texto("termo_garantia");
  t.condicoes_entrada = o.texto("condicoes_entrada");
  t.condicoes_orcamento = o.texto("condicoes_orcamento");
  t.condicoes_entrega = o.texto("condicoes_entrega");
  t.wa_entrada = o.texto("wa_entrada");
  t.wa_orcamento = o.texto("wa_orcamento");
  t.wa_pronto = o.texto("wa_pronto");
  t.wa_garantia = o.texto("wa_garantia");
  // An absent wa_devolucao becomes empty. A save stores that empty text, and reading then gives
  // back the default.
  t.wa_devolucao = o.texto_ou("wa_devolucao", "");
  return t;
}

Json textos_para_json(const Textos& t) {
  Json j = Json::object();
  // Keys come out in the order of campos, which is the byte order of the keys.
  for (const CampoTexto& c : campos) j[std::string(c.chave)] = t.*c.membro;
  return j;
}

// The braces stay literal here; no placeholder is filled in.
Textos textos_padrao() {
  Textos t;
  t.termo_garantia =
      "A {empresa} garante o serviço executado e as peças substituídas nesta ordem de "
      "serviço por {garantia_dias} dias, contados da data de entrega, até "
      "{garantia_ate}.\n\nA garantia cobre somente o defeito reparado e as peças trocadas. "
      "Não estão cobertos: quedas, pancadas, contato com líquidos ou umidade, mau uso, "
      "peças quebradas após a entrega, ligação em rede elétrica inadequada, e aparelho "
      "aberto ou reparado por terceiros depois do nosso serviço.\n\nPara usar a garantia, "
      "traga o aparelho com este termo ou informe o número da OS. Defeitos diferentes do "
      "serviço executado serão tratados como um novo atendimento.";
  t.condicoes_entrada =
      "Autorizo a análise do aparelho descrito acima. Nenhum reparo será feito sem a minha "
      "aprovação do orçamento. Faça backup dos seus dados: a assistência não se "
      "responsabiliza por perda de dados, chips ou cartões de memória deixados no "
      "aparelho. Após o aviso de conclusão, o aparelho deve ser retirado em até 90 dias.";
  t.condicoes_orcamento =
      "Orçamento válido por 7 dias. Valores sujeitos à disponibilidade das peças.";
  t.condicoes_entrega = "Declaro que recebi o aparelho descrito acima testado e em funcionamento.";
  t.wa_entrada =
      "Olá, {cliente}! Recebemos seu {aparelho} aqui na {empresa}. O número da sua ordem "
      "de serviço é {numero}. Avisaremos assim que o orçamento estiver pronto.";
  t.wa_orcamento =
      "Olá, {cliente}! O orçamento do seu {aparelho} (OS {numero}) ficou "
      "assim:\n{itens}\nTotal: {total}\n\nPodemos fazer o serviço? Responda SIM para "
      "aprovar.";
  t.wa_pronto =
      "Olá, {cliente}! Seu {aparelho} está pronto para retirada aqui na {empresa}. OS "
      "{numero}, total {total}.";
  t.wa_garantia =
      "Olá, {cliente}! Obrigado pela confiança. O serviço no seu {aparelho} (OS {numero}) "
      "tem garantia de {garantia_dias} dias, até {garantia_ate}. Guarde esta mensagem.";
  t.wa_devolucao =
      "Olá, {cliente}! Como o orçamento do seu {aparelho} (OS {numero}) não foi aprovado, "
      "o aparelho já está disponível para retirada aqui na {empresa}, sem reparo. Taxa de "
      "diagnóstico: {taxa}.";
  return t;
}

Textos textos_obter(Banco& banco) {
  // Defaults come first, so a text with no setting, or a blank one, keeps its default.
  Textos t = textos_padrao();
  for (const CampoTexto& c : campos) {
    auto valor = config_obter(banco, c.config);
    // A blank stored value such as "   " counts as absent. A non-blank value is used as stored,
    // untrimmed.
    if (valor && !aparar(*valor).empty()) t.*c.membro = std::move(*valor);
  }
  return t;
}

Textos textos_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Textos& t) {
  admin_exigir(sessao);
  // Trimmed copies in the order of campos, kept so that the write loop stores exactly what was
  // checked.
  std::array<std::string, campos.size()> aparados;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    aparados[i] = aparar(t.*campos[i].membro);
    // The count is in Unicode scalar values after trimming, so 4000 accented letters pass even
    // though they take more bytes than that.
    if (escalares_contar(aparados[i]) > texto_modelo_maximo) {
      // The first text over the limit fails the whole save, naming its key, before the transaction
      // opens and before anything is written.
      arg_invalido("t", fmt::format("campo \"{}\": no máximo {} caracteres.", campos[i].chave,
                                    texto_modelo_maximo));
    }
  }
  // An empty value is stored too: it is what brings a text back to its default.
  Transacao tx(banco);
  for (std::size_t i = 0; i < campos.size(); ++i) {
    config_gravar(banco, campos[i].config, aparados[i]);
  }
  // Confirmed only after all nine writes have succeeded.
  tx.confirmar();
  // Answers the texts in force, so a text saved empty comes back as its default.
  return textos_obter(banco);
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"textos_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{textos_para_json(textos_obter(*c.banco))};
     }},
    {"textos_padrao",
     TipoComando::sem_trava,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada&) -> SaidaComando {
       // Ignores the call and touches no database; it answers only the built-in defaults.
       return saida::Valor{textos_para_json(textos_padrao())};
     }},
    {"textos_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("t", registro_textos)},
     [](const Chamada& c) -> SaidaComando {
       const Textos t = argumento(c.args, "t", textos_de_json);
       return saida::Valor{textos_para_json(textos_salvar(*c.banco, c.sessao, t))};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_textos() {
  return linhas;
}

}  // namespace zantu
