/*
 * Watches for a newer program installed over the running one and asks the new file its version. A
 * repeating timer calls verificar, which starts the replaced file with --version once for each
 * path and modification time, and kills it after ten seconds. respondeu reads its output, drops
 * the process and emits instalada when the version is newer and not yet announced. While processo_
 * is set, each tick does nothing, so only one question runs at a time.
 */
#include "programa/atualizacao.hpp"

#include <QFileInfo>
#include <iostream>

#include "rede/versoes.hpp"
#include "shell/instalado.hpp"

namespace zantu {

namespace {
// How long the new file may take to say its version (it answers before opening anything).
constexpr int resposta_ms = 10000;
}  // namespace

bool versao_mais_nova(const QString& nova, const QString& atual) {
  return !nova.isEmpty() && versao_comparar(nova.toStdString(), atual.toStdString()) > 0;
}

VigiaAtualizacao::VigiaAtualizacao(QString atual, std::filesystem::path exe, QObject* pai)
    : QObject(pai), atual_(std::move(atual)), exe_(std::move(exe)) {
  connect(&relogio_, &QTimer::timeout, this, &VigiaAtualizacao::verificar);
}

void VigiaAtualizacao::iniciar(std::chrono::milliseconds intervalo) {
  relogio_.start(intervalo);
}

void VigiaAtualizacao::verificar() {
  if (processo_) return;
  const auto caminho = programa_substituido(exe_);
  if (!caminho) return;
  const QString texto = QString::fromStdString(caminho->string());
  // A file is asked once: the same one at the same time says the same version.
  const QString marca =
      texto + '@' + QString::number(QFileInfo(texto).lastModified().toMSecsSinceEpoch());
  if (marca == perguntado_) return;
  perguntado_ = marca;
  processo_ = std::make_unique<QProcess>();
  processo_->setProgram(texto);
  processo_->setArguments({"--version"});
  processo_->setStandardInputFile(QProcess::nullDevice());
  processo_->setStandardErrorFile(QProcess::nullDevice());
  connect(processo_.get(), &QProcess::finished, this, [this, texto] { respondeu(texto); });
  connect(processo_.get(), &QProcess::errorOccurred, this, [this, texto](QProcess::ProcessError e) {
    // Only a failed start is handled here. A process that runs, even one the timer kills, ends
    // through finished, so respondeu runs once for each question.
    if (e == QProcess::FailedToStart) respondeu(texto);
  });
  QTimer::singleShot(resposta_ms, processo_.get(), [p = processo_.get()] { p->kill(); });
  processo_->start();
}

void VigiaAtualizacao::respondeu(const QString& caminho) {
  const QByteArray saida = processo_->readAllStandardOutput();
  // Released to deleteLater, not reset, because this runs inside one of the process's own signals.
  processo_.release()->deleteLater();
  const QString versao = QString::fromStdString(versao_da_saida(saida.toStdString()));
  if (!versao_mais_nova(versao, atual_) || versao == avisada_) return;
  avisada_ = versao;
  std::cerr << "uma versão nova do programa foi instalada: " << versao.toStdString() << " em "
            << caminho.toStdString() << std::endl;
  emit instalada(versao, caminho);
}

}  // namespace zantu
