/*
 * Reads, checks and stores the company record as one empresa.<campo> row of the settings store per
 * field, and offers two commands over it. JSON input goes through a LeitorRegistro built on
 * registro_empresa, whose per-field limits come from empresa_maximos. Saving trims and normalizes
 * the texts, runs empresa_conferir, writes every field in one transaction and only then updates
 * the trade name kept in memory. A field's position in empresa_campos is its index into
 * Empresa::valores throughout, so the two stay paired by order.
 */
#include "servicos/sistema/empresa.hpp"

#include <algorithm>
#include <utility>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/config.hpp"
#include "nucleo/documentos.hpp"
#include "nucleo/empresa_nome.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

constexpr std::string_view prefixo_config = "empresa.";

// Answers empresa_campos.size() (19) when the name is absent, so callers compare the index with
// the size before using it.
std::size_t indice_campo(std::string_view nome) {
  return static_cast<std::size_t>(std::find(empresa_campos.begin(), empresa_campos.end(), nome) -
                                  empresa_campos.begin());
}

bool letra_ascii(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The checks, in the order the screen's user should meet them; the first failure is the answer.
void empresa_conferir(const Empresa& e) {
  // A missing trade name is the only check that fails on an empty field; every other field may
  // stay empty.
  if (e.campo("nome_fantasia").empty()) falhar("Informe o nome da assistência (nome fantasia).");
  const std::string& documento = e.campo("cnpj_cpf");
  if (!documento.empty() && !cpf_cnpj_validar(documento)) {
    falhar("CNPJ ou CPF inválido. Confira os números.");
  }
  const std::string& email = e.campo("email");
  if (!email.empty() &&
      (email.find('@') == std::string::npos || email.find('.') == std::string::npos)) {
    falhar("E-mail inválido.");
  }
  const std::string& uf = e.campo("uf");
  if (!uf.empty() && (uf.size() != 2 || !std::all_of(uf.begin(), uf.end(), letra_ascii))) {
    falhar("UF deve ter 2 letras (ex.: SC).");
  }
  const std::string& cep = e.campo("cep");
  // Only the count of extracted digits is judged, so punctuation in the CEP does not matter as
  // long as eight digits remain.
  if (!cep.empty() && digitos_extrair(cep).size() != 8) falhar("CEP deve ter 8 números.");
  const std::string& logo = e.campo("logo");
  if (!logo.empty() && !logo.starts_with("data:image/")) falhar("Logotipo inválido.");
  // The size limit applies even after the prefix check passed, and it counts bytes of the whole
  // data URL.
  if (logo.size() > logo_tamanho_maximo) falhar("Logotipo muito grande. Use uma imagem menor.");
}

}  // namespace

const std::string& Empresa::campo(std::string_view nome) const {
  // An unknown name reads as this shared empty text instead of failing.
  static const std::string vazio;
  const std::size_t i = indice_campo(nome);
  return i < valores.size() ? valores[i] : vazio;
}

std::string& Empresa::campo(std::string_view nome) {
  // Unlike the const form, at() throws std::out_of_range for an unknown name (index 19).
  return valores.at(indice_campo(nome));
}

// The most characters of each field; the logo, an image, is held to its bytes.
constexpr std::pair<std::string_view, std::size_t> empresa_maximos[] = {
    {"nome_fantasia", 80},
    {"razao_social", 120},
    {"cnpj_cpf", comprimento::curto},
    {"inscricao_estadual", 20},
    {"inscricao_municipal", 20},
    {"responsavel", 80},
    {"telefone", comprimento::curto},
    {"whatsapp", comprimento::curto},
    {"email", 100},
    {"site", 100},
    {"cep", comprimento::curto},
    {"logradouro", 120},
    {"numero", 10},
    {"complemento", 60},
    {"bairro", 60},
    {"cidade", 60},
    {"uf", comprimento::curto},
    {"texto_rodape", 400},
};

// Every field a text that an update may leave out.
constexpr auto campos_empresa = [] {
  // Each field starts with maximum 0 in bytes; a field listed in empresa_maximos is then rebuilt
  // with its limit.
  std::array<Campo, empresa_campos.size()> campos{};
  for (std::size_t i = 0; i < campos.size(); ++i) {
    campos[i] = {empresa_campos[i], TipoCampo::texto, Leitura::padrao, 0, Medida::bytes};
    for (const auto& [chave, maximo] : empresa_maximos) {
      if (chave == empresa_campos[i])
        campos[i] = {chave, TipoCampo::texto, Leitura::padrao, maximo};
    }
    // Throwing during constant evaluation stops compilation, so any field except the logo left
    // without a limit is caught at build time.
    if (campos[i].maximo == 0 && empresa_campos[i] != "logo") throw "campo da empresa sem máximo";
  }
  return campos;
}();
constexpr Registro registro_empresa{"Empresa", campos_empresa};

Empresa empresa_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_empresa);
  Empresa e;
  for (std::size_t i = 0; i < empresa_campos.size(); ++i) {
    // Absent keys keep the default empty text, so a partial update clears the fields it leaves
    // out.
    if (o.contem(empresa_campos[i])) e.valores[i] = o.texto(empresa_campos[i]);
  }
  return e;
}

Json empresa_para_json(const Empresa& e) {
  Json j = Json::object();
  for (std::size_t i = 0; i < empresa_campos.size(); ++i)
    j[std::string(empresa_campos[i])] = e.valores[i];
  return j;
}

Empresa empresa_obter(Banco& banco) {
  Empresa e;
  constexpr Colunas colunas{"chave", "valor"};
  // Built once; LIKE picks only the company rows of the config table.
  static const std::string sql = colunas.selecionar("FROM config WHERE chave LIKE 'empresa.%'");
  auto c = banco.preparar(sql);
  while (c.passo()) {
    const std::string chave = c.texto(colunas["chave"]);
    // For example, "empresa.cidade" becomes "cidade", index 15; a row whose remainder names no
    // field gives 19 and is skipped.
    const std::size_t i = indice_campo(std::string_view(chave).substr(prefixo_config.size()));
    if (i < e.valores.size()) e.valores[i] = c.texto(colunas["valor"]);
  }
  return e;
}

Empresa empresa_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Empresa& dado) {
  admin_exigir_se_houver(banco, sessao);
  Empresa e = dado;
  for (std::size_t i = 0; i < empresa_campos.size(); ++i) {
    // The logo is kept byte for byte, since it is a data URL.
    if (empresa_campos[i] != "logo") e.valores[i] = aparar(e.valores[i]);
  }
  // Normalized before the checks, so "sc" passes the UF check as "SC".
  e.campo("uf") = maiusculas(e.campo("uf"));
  e.campo("email") = minusculas(e.campo("email"));
  empresa_conferir(e);

  Transacao tx(banco);
  // All nineteen rows are written, empty ones too, so a cleared field overwrites its old value.
  for (std::size_t i = 0; i < empresa_campos.size(); ++i) {
    std::string chave(prefixo_config);
    chave.append(empresa_campos[i]);
    config_gravar(banco, chave, e.valores[i]);
  }
  tx.confirmar();
  // The network server announces the trade name from memory.
  empresa_nome_atualizar(e.campo("nome_fantasia"));
  return e;
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"empresa_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{empresa_para_json(empresa_obter(*c.banco))};
     }},
    {"empresa_salvar",
     TipoComando::ordinario,
     Remoto::recusado_no_primeiro_uso,
     Efeito::escrita,
     {campo_registro("e", registro_empresa)},
     [](const Chamada& c) -> SaidaComando {
       const Empresa e = argumento(c.args, "e", empresa_de_json);
       return saida::Valor{empresa_para_json(empresa_salvar(*c.banco, c.sessao, e))};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_empresa() {
  return linhas;
}

}  // namespace zantu
