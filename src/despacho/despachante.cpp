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
    ValorResposta operator()(saida::ModoDefinido&) const { return nullptr; }
  } visitante;
  return std::visit(visitante, s);
}

namespace {

// The run of a kept write: the earlier answer when there is one, else the command and its kept
// answer in one transaction (the command's own transactions are savepoints of it).
SaidaComando executar_guardado(const LinhaComando& linha, const Chamada& chamada,
                               GuardaResposta& guarda) {
  Banco& banco = *chamada.banco;
  if (auto anterior = guarda.anterior(banco)) return saida::Valor{std::move(*anterior)};
  Transacao transacao(banco);
  SaidaComando saida = linha.executar(chamada);
  if (const auto* valor = std::get_if<saida::Valor>(&saida)) guarda.guardar(banco, valor->valor);
  transacao.confirmar();
  return saida;
}

SaidaComando executar_linha(const LinhaComando& linha, const ContextoComando& ctx,
                            const std::optional<Sessao>& sessao, const Json& valor,
                            GuardaResposta* guarda) {
  const ArgumentosChamada args(valor, linha.nome, linha.argumentos.lista());
  switch (linha.tipo) {
    case TipoComando::sem_trava:
      return linha.executar(Chamada{ctx, sessao, args, nullptr, nullptr});
    case TipoComando::com_chave_dados: {
      auto chave_dados = ctx.chave_dados.ler();
      auto banco = ctx.banco.travar();
      const Chamada chamada{ctx, sessao, args, &*banco, &*chave_dados};
      return guarda ? executar_guardado(linha, chamada, *guarda) : linha.executar(chamada);
    }
    case TipoComando::backup_escrita: {
      {
        auto banco = ctx.banco.travar();
        admin_exigir_se_houver(*banco, sessao);
      }
      return linha.executar(Chamada{ctx, sessao, args, nullptr, nullptr});
    }
    case TipoComando::em_etapas: {
      // A repeat is answered before anything runs: its password checks would meet the writes of
      // the first run.
      if (guarda) {
        auto banco = ctx.banco.travar();
        if (auto anterior = guarda->anterior(*banco)) return saida::Valor{std::move(*anterior)};
      }
      EtapasBanco etapas(ctx.banco, guarda);
      return linha.executar(Chamada{ctx, sessao, args, nullptr, nullptr, &etapas});
    }
    case TipoComando::ordinario:
      break;
  }
  auto banco = ctx.banco.travar();
  const Chamada chamada{ctx, sessao, args, &*banco, nullptr};
  return guarda ? executar_guardado(linha, chamada, *guarda) : linha.executar(chamada);
}

}  // namespace

ValorResposta EtapasBanco::gravar(const std::function<ValorResposta(Banco&)>& escrever) {
  auto banco = banco_.travar();
  if (guarda_) {
    if (auto anterior = guarda_->anterior(*banco)) return std::move(*anterior);
  }
  Transacao transacao(*banco);
  ValorResposta valor = escrever(*banco);
  if (guarda_) guarda_->guardar(*banco, valor);
  transacao.confirmar();
  return valor;
}

bool comando_guardavel(const LinhaComando& linha) {
  // A login's answer holds a session, which does not outlive the server's process.
  if (linha.efeito != Efeito::escrita) return false;
  switch (linha.tipo) {
    case TipoComando::ordinario:
    case TipoComando::com_chave_dados:
    case TipoComando::em_etapas:
      return true;
    case TipoComando::sem_trava:
    case TipoComando::backup_escrita:
      break;
  }
  return false;
}

ResultadoComando comando_despachar(const ContextoComando& ctx, const std::optional<Sessao>& sessao,
                                   std::string_view cmd, const Json& args, bool remoto,
                                   GuardaResposta* guarda) {
  const LinhaComando* linha = comando_encontrar(cmd);
  if (remoto && linha && linha->remoto == Remoto::recusado) {
    return std::unexpected(texto_so_servidor);
  }
  if (!linha) return std::unexpected("Comando desconhecido: " + std::string(cmd));
  try {
    return executar_linha(*linha, ctx, sessao, args, comando_guardavel(*linha) ? guarda : nullptr);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  } catch (const std::exception& e) {
    // A failure no service anticipated (the JSON writer, memory): still one error text, never a
    // crash of the worker.
    return std::unexpected(e.what());
  }
}

}  // namespace zantu
