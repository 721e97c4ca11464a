/*
 * Routes each call from the page either to one of six shell calls listed in a name table or, for
 * any other name, to the direct command path. Every answer goes back with the caller's id. Shell
 * calls get their arguments parsed as JSON first; those that touch the disk run as a Chamador task
 * through no_trabalhador, which turns a Falha into an error answer. responder may run on any
 * thread: it renders the answer as text there, then queues the concluido signal and the memory
 * release onto this object's thread.
 */
#include "shell/ponte_pagina.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <array>

#include "despacho/diretos.hpp"
#include "nucleo/falha.hpp"
#include "shell/abridor.hpp"
#include "shell/dialogos.hpp"
#include "shell/inicio_automatico.hpp"
#include "shell/memoria.hpp"

namespace zantu {

namespace {

// Work of a shell call that touches the disk: on a worker, its Falha as the call's error text.
std::function<RespostaChamada()> no_trabalhador(std::function<Json()> f) {
  return [f = std::move(f)]() -> RespostaChamada {
    try {
      return f();
    } catch (const Falha& e) {
      return std::unexpected(e.what());
    }
  };
}

using Responder = std::function<void(RespostaChamada)>;

struct ChamadaCasca {
  std::string_view nome;
  void (*executar)(Chamador&, QWidget*, const Json& args, Responder);
};

void inicio_estado(Chamador& c, QWidget*, const Json&, Responder r) {
  c.tarefa(no_trabalhador([] { return Json(inicio_automatico_ligado()); }), std::move(r));
}

void inicio_ligar(Chamador& c, QWidget*, const Json&, Responder r) {
  // The program's path is read on the calling thread when the call arrives, and the task keeps its
  // own string.
  c.tarefa(no_trabalhador([exe = QCoreApplication::applicationFilePath().toStdString()] {
             inicio_automatico_ligar(exe);
             return Json(nullptr);
           }),
           std::move(r));
}

void inicio_desligar(Chamador& c, QWidget*, const Json&, Responder r) {
  c.tarefa(no_trabalhador([] {
             inicio_automatico_desligar();
             return Json(nullptr);
           }),
           std::move(r));
}

void abrir_link(Chamador&, QWidget*, const Json& args, Responder r) {
  auto url = argumento_direto("plugin_abrir_link", args, "url", ler_texto);
  // An argument error answers the call at once; nothing is opened.
  if (!url) return r(std::unexpected(std::move(url.error())));
  auto aberto = link_abrir(QString::fromStdString(*url));
  r(aberto ? RespostaChamada(nullptr) : std::unexpected(std::move(aberto.error())));
}

void mostrar_na_pasta(Chamador&, QWidget*, const Json& args, Responder r) {
  auto caminhos = argumento_direto("plugin_revelar", args, "paths",
                                   [](const Json& v) { return ler_lista(v, ler_texto); });
  if (!caminhos) return r(std::unexpected(std::move(caminhos.error())));
  QStringList lista;
  for (const std::string& c : *caminhos) lista << QString::fromStdString(c);
  arquivos_mostrar(lista);
  r(nullptr);
}

void dialogo(Chamador&, QWidget* janela, const Json& args, Responder r) {
  // The parser callback opens the dialog and returns true. The answer comes later from the
  // dialog's callback: the chosen text, or null when nothing was chosen.
  auto aberto = argumento_direto("plugin_dialogo_abrir", args, "options", [&](const Json& opcoes) {
    dialogo_abrir(janela, opcoes, [r](std::optional<QString> escolhido) {
      r(escolhido ? Json(escolhido->toStdString()) : Json(nullptr));
    });
    return true;
  });
  // Only a bad argument answers here; a successful open leaves the answer to the dialog.
  if (!aberto) r(std::unexpected(std::move(aberto.error())));
}

constexpr std::array<ChamadaCasca, 6> chamadas_casca{{
    {"plugin_autostart_estado", inicio_estado},
    {"plugin_autostart_ligar", inicio_ligar},
    {"plugin_autostart_desligar", inicio_desligar},
    {"plugin_abrir_link", abrir_link},
    {"plugin_revelar", mostrar_na_pasta},
    {"plugin_dialogo_abrir", dialogo},
}};

}  // namespace

PontePagina::PontePagina(Chamador& chamador, QWidget* janela, QObject* pai)
    : QObject(pai), chamador_(chamador), janela_(janela) {}

void PontePagina::invocar(const QString& id, const QString& nome, const QString& argsJson) {
  const std::string n = nome.toStdString();
  const std::string texto = argsJson.toStdString();
  // The id rides in the closure so that the answer finds its call.
  Responder responder = [this, id](RespostaChamada r) { this->responder(id, std::move(r)); };
  const auto casca = std::find_if(chamadas_casca.begin(), chamadas_casca.end(),
                                  [&](const ChamadaCasca& c) { return c.nome == n; });
  // Names outside the table go unparsed, as text, to the direct command path.
  if (casca == chamadas_casca.end()) {
    return comando_direto_texto(chamador_, n, texto, std::move(responder));
  }
  auto args = argumentos_ler(texto);
  if (!args) return responder(std::unexpected(std::move(args.error())));
  casca->executar(chamador_, janela_, *args, std::move(responder));
}

void PontePagina::responder(const QString& id, RespostaChamada resposta) {
  const bool ok = resposta.has_value();
  const QString texto =
      QString::fromStdString(ok ? std::move(*resposta).texto() : json_texto(resposta.error()));
  // Queued so that concluido is emitted on this object's thread even when a worker produced the
  // answer.
  QMetaObject::invokeMethod(
      this,
      [this, id, ok, texto] {
        emit concluido(id, ok, texto);
        // The page has what it asked for: once it rests, what it left behind goes.
        memoria_devolver_em_breve();
      },
      Qt::QueuedConnection);
}

}  // namespace zantu
