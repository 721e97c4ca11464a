/*
 * Handles payment methods: reading and saving them, listing them, and looking up their names,
 * existence and fees. It also checks the amount tendered and computes the change.
 * forma_taxa_calcular turns a method's percentage into a fee on an amount. valor_dado_conferir and
 * troco_de work on the same tendered amount, first to validate it and then to give the change. The
 * command rows expose saving and the two lists.
 */
#include "servicos/financeiro/formas.hpp"

#include <string_view>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/limites.hpp"

namespace zantu {

constexpr Campo campos_forma[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto, Leitura::obrigatoria, 40},
    {"taxa_pct", TipoCampo::numero},
    {"ativo", TipoCampo::booleano},
};
constexpr Registro registro_forma{"Forma", campos_forma};

// A missing id leaves f.id empty, which forma_salvar takes to mean a new method.
Forma forma_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_forma);
  Forma f;
  f.id = o.inteiro_opcional("id");
  f.nome = o.texto("nome");
  f.taxa_pct = o.numero("taxa_pct");
  f.ativo = o.booleano("ativo");
  return f;
}

// Only administrators may save. The name is trimmed before it is checked and stored. With an id,
// the call updates that row; without one, it inserts a new row and returns the new id.
int64_t forma_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Forma& f) {
  admin_exigir(sessao);
  const std::string nome = aparar(f.nome);
  if (nome.empty()) falhar("Informe o nome da forma de pagamento.");
  // Written so that a NaN fails as well.
  if (!(f.taxa_pct >= 0 && f.taxa_pct <= 100)) falhar("Taxa inválida.");
  try {
    if (f.id) {
      const int64_t alteradas =
          banco
              .preparar(
                  "UPDATE formas_pagamento SET nome = ?1, taxa_pct = ?2, ativo = ?3 "
                  "WHERE id = ?4")
              .com(nome, f.taxa_pct, f.ativo, *f.id)
              .executar();
      // An update that touched no row means the id does not exist.
      if (alteradas == 0) falhar(texto_forma_nao_encontrada);
      return *f.id;
    }
    banco.preparar("INSERT INTO formas_pagamento (nome, taxa_pct, ativo) VALUES (?1, ?2, ?3)")
        .com(nome, f.taxa_pct, f.ativo)
        .executar();
    return banco.ultimo_id();
  } catch (const Falha& e) {
    // The name is UNIQUE without regard to case.
    if (std::string_view(e.what()).find("UNIQUE") != std::string_view::npos) {
      falhar("Já existe uma forma com esse nome.");
    }
    throw;
  }
}

// Lists every method, inactive ones included, by id; formas_pagamento_listar keeps only the active
// ones.
TextoJson formas_todas(Banco& banco) {
  constexpr Colunas colunas{"id", "nome", "taxa_pct", "ativo"};
  static const std::string sql = colunas.selecionar("FROM formas_pagamento ORDER BY id");
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto();
    e.campo("ativo", c.booleano(colunas["ativo"]));
    e.campo("id", c.inteiro(colunas["id"]));
    e.campo("nome", c.vista(colunas["nome"]));
    e.campo("taxa_pct", c.real(colunas["taxa_pct"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

TextoJson formas_pagamento_listar(Banco& banco) {
  constexpr Colunas colunas{"id", "nome", "taxa_pct"};
  static const std::string sql =
      colunas.selecionar("FROM formas_pagamento WHERE ativo = 1 ORDER BY id");
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto()
        .campo("id", c.inteiro(colunas["id"]))
        .campo("nome", c.vista(colunas["nome"]))
        .campo("taxa_pct", c.real(colunas["taxa_pct"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

std::unordered_map<int64_t, std::string> formas_nomes(Banco& banco) {
  constexpr Colunas colunas{"id", "nome"};
  static const std::string sql = colunas.selecionar("FROM formas_pagamento");
  auto c = banco.preparar(sql);
  std::unordered_map<int64_t, std::string> nomes;
  while (c.passo()) nomes.emplace(c.inteiro(colunas["id"]), c.texto(colunas["nome"]));
  return nomes;
}

// Fails unless a row with that id exists; whether it is active is not checked.
void forma_existir(Banco& banco, int64_t forma_id) {
  if (!banco.preparar("SELECT 1 FROM formas_pagamento WHERE id = ?1").com(forma_id).passo()) {
    falhar(texto_forma_nao_encontrada);
  }
}

// No method gives 0, and an unknown id reads as 0%, so it also gives 0. For example, 10000 at 2.5%
// is 10000 × 2.5 / 100 = 250 before arredondar_saturar.
int64_t forma_taxa_calcular(Banco& banco, std::optional<int64_t> forma_id, int64_t valor) {
  if (!forma_id) return 0;
  auto c = banco.preparar("SELECT taxa_pct FROM formas_pagamento WHERE id = ?1");
  c.com(*forma_id);
  const double pct = c.passo() ? c.real(0) : 0.0;
  return arredondar_saturar(static_cast<double>(valor) * pct / 100.0);
}

// Nothing is checked when no amount was tendered. A credit sale rejects any tendered amount.
// Otherwise the amount must pass valor_conferir and cover the payment: 5000 tendered for 4750
// passes, 4000 fails.
void valor_dado_conferir(std::optional<int64_t> dado, int64_t valor, bool a_prazo) {
  if (!dado) return;
  if (a_prazo) falhar("Pagamento a prazo não tem valor recebido nem troco.");
  valor_conferir(*dado);
  if (*dado < valor) falhar("O valor recebido não pode ser menor que o pagamento.");
}

// 5000 tendered for 4750 gives 250 in change; no amount, or an amount not above the value, gives
// 0.
int64_t troco_de(std::optional<int64_t> dado, int64_t valor) {
  return dado && *dado > valor ? *dado - valor : 0;
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"forma_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("f", registro_forma)},
     [](const Chamada& c) -> SaidaComando {
       // The "f" argument is parsed with forma_de_json before saving.
       const Forma f = argumento(c.args, "f", forma_de_json);
       return saida::Valor{forma_salvar(*c.banco, c.sessao, f)};
     }},
    {"formas_pagamento_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{formas_pagamento_listar(*c.banco)};
     }},
    {"formas_todas",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando { return saida::Valor{formas_todas(*c.banco)}; }},
};

}  // namespace

std::span<const LinhaComando> linhas_formas() {
  return linhas;
}

}  // namespace zantu
