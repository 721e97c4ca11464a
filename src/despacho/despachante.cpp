#include "despacho/despachante.hpp"

#include <shared_mutex>

#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"

namespace zantu {

ValorResposta saida_valor(SaidaComando&& s) {
  struct {
    ValorResposta operator()(saida::Valor& v) const { return std::move(v.valor); }
    ValorResposta operator()(saida::Entrou& e) const { return std::move(e.valor); }
    ValorResposta operator()(saida::Saiu&) const { return nullptr; }
    ValorResposta operator()(saida::Restaurado&) const { return nullptr; }
  } visitante;
  return std::visit(visitante, s);
}

namespace {

SaidaComando executar_linha(const LinhaComando& linha, const ContextoComando& ctx,
                            const std::optional<Sessao>& sessao, const Json& valor) {
  const ArgumentosChamada args(valor, linha.nome, linha.argumentos.lista());
  switch (linha.tipo) {
    case TipoComando::sem_trava:
      return linha.executar(Chamada{ctx, sessao, args, nullptr, nullptr});
    case TipoComando::com_chave: {
      auto chave = ctx.chave_dados.ler();
      auto banco = ctx.banco.travar();
      return linha.executar(Chamada{ctx, sessao, args, &*banco, &*chave});
    }
    case TipoComando::backup_escrita: {
      {
        auto banco = ctx.banco.travar();
        admin_exigir_se_houver(*banco, sessao);
      }
      return linha.executar(Chamada{ctx, sessao, args, nullptr, nullptr});
    }
    case TipoComando::sessao_previa:
      if (!sessao) falhar(sessao_expirada_erro());
      [[fallthrough]];
    case TipoComando::ordinario:
      break;
  }
  auto banco = ctx.banco.travar();
  return linha.executar(Chamada{ctx, sessao, args, &*banco, nullptr});
}

}  // namespace

ResultadoComando comando_despachar(const ContextoComando& ctx, const std::optional<Sessao>& sessao,
                                   std::string_view cmd, const Json& args, bool remoto) {
  const LinhaComando* linha = comando_encontrar(cmd);
  if (remoto && linha && linha->recusado_remoto) return std::unexpected(texto_so_servidor);
  if (!linha) return std::unexpected("Comando desconhecido: " + std::string(cmd));
  try {
    return executar_linha(*linha, ctx, sessao, args);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  } catch (const std::exception& e) {
    // A failure no service anticipated (the JSON writer, memory): still one error text, never a
    // crash of the worker.
    return std::unexpected(e.what());
  }
}

}  // namespace zantu
