#pragma once
// The program knows when a newer version was installed over the one running: it looks at its own
// file every few seconds (an update replaces it, the process keeps the old one) and asks the new
// file its version.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>

namespace zantu {

class VigiaAtualizacao : public QObject {
  Q_OBJECT
 public:
  // `atual`: the running program's version; `exe`: the link to the running file.
  explicit VigiaAtualizacao(QString atual, std::filesystem::path exe = "/proc/self/exe",
                            QObject* pai = nullptr);
  void iniciar(std::chrono::milliseconds intervalo = std::chrono::seconds(3));

 signals:
  // A newer version stands at the program's path; told once for each version.
  void instalada(const QString& versao, const QString& caminho);

 private:
  void verificar();
  void respondeu(const QString& caminho);

  QString atual_;
  std::filesystem::path exe_;
  QTimer relogio_;
  std::unique_ptr<QProcess> processo_;
  QString perguntado_;  // the file last asked (its path and time), asked once
  QString avisada_;
};

// The version text of the Zantu OS-style "1.0.2" versions compared (rede/versoes): true when
// `nova` is newer than `atual`.
bool versao_mais_nova(const QString& nova, const QString& atual);

}  // namespace zantu
