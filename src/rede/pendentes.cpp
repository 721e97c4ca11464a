#include "rede/pendentes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

namespace {

constexpr std::size_t maximo_pendentes = 64;
constexpr std::size_t tamanho_maximo_arquivo = 1024 * 1024;

Json pendente_para_json(const PedidoPendente& p) {
  return {{"chave", p.chave},         {"cmd", p.cmd},           {"servidor", p.servidor},
          {"descricao", p.descricao}, {"feminino", p.feminino}, {"enviado_em", p.enviado_em}};
}

std::optional<PedidoPendente> pendente_de_json(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto texto = [&](const char* chave) -> std::optional<std::string> {
    const auto it = v.find(chave);
    if (it == v.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto chave = texto("chave");
  auto cmd = texto("cmd");
  auto servidor = texto("servidor");
  auto descricao = texto("descricao");
  auto enviado_em = texto("enviado_em");
  if (!chave || !cmd || !servidor || !descricao || !enviado_em) return std::nullopt;
  const auto feminino = v.find("feminino");
  return PedidoPendente{std::move(*chave),
                        std::move(*cmd),
                        std::move(*servidor),
                        std::move(*descricao),
                        feminino != v.end() && feminino->is_boolean() && feminino->get<bool>(),
                        std::move(*enviado_em)};
}

// A whole non-negative integer of the object, or none.
std::optional<int64_t> inteiro_de(const Json& objeto, const char* chave) {
  if (!objeto.is_object()) return std::nullopt;
  const auto it = objeto.find(chave);
  if (it == objeto.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

// The sale's total as the core computes it (lines less their discounts, less the sale's
// discount), when the arguments are the objects the page sends and the sums stay in range.
std::optional<int64_t> venda_total(const Json& args) {
  const Json* venda = args.is_object() && args.contains("v") ? &args["v"] : nullptr;
  if (!venda || !venda->is_object() || !venda->contains("itens") || !(*venda)["itens"].is_array()) {
    return std::nullopt;
  }
  constexpr int64_t limite = std::numeric_limits<int64_t>::max() / 4;
  int64_t total = 0;
  for (const Json& item : (*venda)["itens"]) {
    const auto qtd = inteiro_de(item, "qtd");
    const auto valor = inteiro_de(item, "valor_unit");
    if (!qtd || !valor || *qtd < 0 || *valor < 0 || *qtd > 1'000'000 || *valor > limite / 1'000'000)
      return std::nullopt;
    total += *qtd * *valor - inteiro_de(item, "desconto").value_or(0);
    if (total > limite || total < -limite) return std::nullopt;
  }
  total -= inteiro_de(*venda, "desconto").value_or(0);
  return total < 0 ? std::nullopt : std::optional<int64_t>(total);
}

std::vector<PedidoPendente> pendentes_ler(const std::filesystem::path& pasta) {
  const std::string nome(arquivo_pedidos_pendentes);
  const auto texto = arquivo_ler_sem_links(pasta, std::span(&nome, 1), tamanho_maximo_arquivo);
  std::vector<PedidoPendente> pedidos;
  if (!texto) return pedidos;
  const Json lista = Json::parse(*texto, nullptr, false);
  if (!lista.is_array()) return pedidos;
  for (const Json& v : lista) {
    if (auto p = pendente_de_json(v)) pedidos.push_back(std::move(*p));
  }
  return pedidos;
}

void pendentes_gravar(const std::filesystem::path& pasta,
                      const std::vector<PedidoPendente>& pedidos) {
  Json lista = Json::array();
  for (const PedidoPendente& p : pedidos) lista.push_back(pendente_para_json(p));
  try {
    const std::string temporario = gravar_arquivo_temporario(pasta, {}, lista.dump());
    arquivo_temporario_substituir(pasta, {}, temporario, arquivo_pedidos_pendentes);
  } catch (const Falha&) {
    // A data folder that cannot be written loses only this reminder; the write itself stands.
  }
}

}  // namespace

std::vector<PedidoPendente>& PedidosPendentes::lidos(const std::filesystem::path& pasta) {
  if (!pedidos_ || pasta != pasta_) {
    pedidos_ = pendentes_ler(pasta);
    pasta_ = pasta;
  }
  return *pedidos_;
}

void PedidosPendentes::guardar(const std::filesystem::path& pasta, const PedidoPendente& pedido) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  std::erase_if(pedidos, [&](const PedidoPendente& p) { return p.chave == pedido.chave; });
  if (pedidos.size() >= maximo_pendentes) {
    pedidos.erase(pedidos.begin(), pedidos.end() - (maximo_pendentes - 1));
  }
  pedidos.push_back(pedido);
  pendentes_gravar(pasta, pedidos);
}

void PedidosPendentes::esquecer(const std::filesystem::path& pasta, const std::string& chave) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  if (std::erase_if(pedidos, [&](const PedidoPendente& p) { return p.chave == chave; }) > 0) {
    pendentes_gravar(pasta, pedidos);
  }
}

std::vector<PedidoPendente> PedidosPendentes::listar(const std::filesystem::path& pasta) {
  std::lock_guard trava(mutex_);
  return lidos(pasta);
}

std::pair<std::string, bool> pedido_descrever(std::string_view cmd, const Json& args) {
  if (cmd == "venda_finalizar") {
    const auto total = venda_total(args);
    return {total ? "A venda de " + dinheiro_formatar(*total) : "A venda", true};
  }
  const auto valor = [&](const char* registro) -> std::optional<int64_t> {
    if (!args.is_object()) return std::nullopt;
    if (!registro) return inteiro_de(args, "valor");
    const auto it = args.find(registro);
    return it == args.end() ? std::nullopt : inteiro_de(*it, "valor");
  };
  const auto com_valor = [](std::string nome, std::optional<int64_t> v, const char* resto) {
    if (v && *v >= 0) nome += " de " + dinheiro_formatar(*v);
    return nome + resto;
  };
  if (cmd == "os_recebimento_adicionar") {
    return {com_valor("O pagamento", valor("r"), " da OS"), false};
  }
  if (cmd == "caixa_movimento")
    return {com_valor("O lançamento de caixa", valor(nullptr), ""), false};
  if (cmd == "os_criar") return {"A abertura da OS", true};
  if (cmd == "os_mudar_status") return {"A mudança de status da OS", true};
  if (cmd == "receber_baixar") return {"A baixa da conta a receber", true};
  if (cmd == "pagar_baixar") return {"A baixa da conta a pagar", true};
  if (cmd == "compra_receber") return {"O recebimento da compra", false};
  return {"O pedido", false};
}

std::string pendente_texto(const PedidoPendente& p, bool registrado,
                           const std::optional<std::string>& registro, std::string_view hoje) {
  const char* a = p.feminino ? "a" : "o";
  // "2026-12-16 10:31:05": the time, and the day when it is not today.
  std::string quando = p.enviado_em.size() >= 16 ? "às " + p.enviado_em.substr(11, 5) : "";
  if (p.enviado_em.size() >= 10 && std::string_view(p.enviado_em).substr(0, 10) != hoje) {
    quando =
        fmt::format("em {}/{} {}", p.enviado_em.substr(8, 2), p.enviado_em.substr(5, 2), quando);
  }
  const std::string inicio =
      fmt::format("{} enviad{}{}", p.descricao, a, quando.empty() ? "" : " " + quando);
  if (!registrado) {
    return fmt::format("{} não chegou ao servidor e não foi registrad{}.", inicio, a);
  }
  return fmt::format("{} foi registrad{}{}.", inicio, a, registro ? " (" + *registro + ")" : "");
}

}  // namespace zantu
