#include "shell/impressoras.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace zantu {

namespace {

// CUPS's own texts come in the system's language; the usual causes are said here in Portuguese.
std::string motivo(ipp_status_t estado) {
  // libcups reports a service it cannot reach as its own internal error.
  static constexpr std::array<std::pair<ipp_status_t, const char*>, 9> motivos{{
      {IPP_STATUS_ERROR_NOT_FOUND, "a impressora não existe mais neste computador."},
      {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "a impressora não está aceitando trabalhos."},
      {IPP_STATUS_ERROR_FORBIDDEN, "este usuário não tem permissão para imprimir nela."},
      {IPP_STATUS_ERROR_NOT_AUTHORIZED, "este usuário não tem permissão para imprimir nela."},
      {IPP_STATUS_ERROR_NOT_AUTHENTICATED, "o serviço de impressão pediu uma senha."},
      {IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED, "o serviço de impressão pediu uma senha."},
      {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "a impressora não aceita documentos PDF."},
      {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
       "o serviço de impressão (CUPS) deste computador não está respondendo."},
      {IPP_STATUS_ERROR_INTERNAL,
       "o serviço de impressão (CUPS) deste computador não está respondendo."},
  }};
  for (const auto& [codigo, texto] : motivos) {
    if (codigo == estado) return texto;
  }
  const char* texto = cupsLastErrorString();
  return texto && *texto ? std::string(texto) + "." : "erro " + std::to_string(estado) + ".";
}

}  // namespace

std::vector<Impressora> impressoras_listar() {
  cups_dest_t* destinos = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
  std::vector<Impressora> lista;
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = destinos[i];
    if (d.instance) continue;
    // Printers seen on the network but not installed cannot take a job by name.
    const char* tipo = cupsGetOption("printer-type", d.num_options, d.options);
    if (tipo && (std::strtoul(tipo, nullptr, 10) & CUPS_PRINTER_DISCOVERED)) continue;
    const char* info = cupsGetOption("printer-info", d.num_options, d.options);
    lista.push_back({d.name, info && *info ? info : d.name, d.is_default != 0});
  }
  cupsFreeDests(n, destinos);
  std::stable_sort(lista.begin(), lista.end(), [](const Impressora& a, const Impressora& b) {
    if (a.padrao != b.padrao) return a.padrao;
    return a.descricao < b.descricao;
  });
  return lista;
}

std::expected<int, std::string> impressora_enviar(const TrabalhoImpressao& t) {
  cups_option_t* opcoes = nullptr;
  int n = 0;
  n = cupsAddOption("copies", std::to_string(t.copias).c_str(), n, &opcoes);
  n = cupsAddOption("media", t.midia.c_str(), n, &opcoes);
  const int trabalho = cupsPrintFile2(CUPS_HTTP_DEFAULT, t.impressora.nome.c_str(),
                                      t.arquivo.c_str(), t.titulo.c_str(), n, opcoes);
  cupsFreeOptions(n, opcoes);
  if (trabalho > 0) return trabalho;
  return std::unexpected("Não foi possível imprimir em \"" + t.impressora.descricao +
                         "\": " + motivo(cupsLastError()));
}

}  // namespace zantu
