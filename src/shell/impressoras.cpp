#include "shell/impressoras.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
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

// A roll sold as 80 mm is a little under or over it (79.5 mm; a driver's 227 pt are 80.08 mm).
constexpr double rolo_minimo_mm = 79;
constexpr double rolo_maximo_mm = 81;

bool largura_de_rolo(double mm) {
  return mm >= rolo_minimo_mm && mm <= rolo_maximo_mm;
}

// A PPD's size named by its width and length in millimetres, as receipt printers' drivers name
// theirs ("X80MMY210MM"), which libcups does not read.
std::optional<double> largura_xy(std::string_view nome) {
  const auto maiusculas = [](std::string_view t) {
    std::string m(t);
    for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return m;
  };
  const std::string m = maiusculas(nome);
  if (m.size() < 2 || m[0] != 'X') return std::nullopt;
  double largura = 0;
  const auto [fim, erro] = std::from_chars(m.data() + 1, m.data() + m.size(), largura);
  if (erro != std::errc{} || std::string_view(fim, m.data() + m.size()).substr(0, 3) != "MMY") {
    return std::nullopt;
  }
  return largura;
}

// The media the destination's driver or printer tells the print service: what it takes by default
// and what it supports.
std::pair<std::string, std::vector<std::string>> midias_da_impressora(cups_dest_t* d) {
  std::pair<std::string, std::vector<std::string>> midias;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d);
  if (!info) return midias;
  if (ipp_attribute_t* padrao = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "media")) {
    if (const char* t = ippGetString(padrao, 0, nullptr)) midias.first = t;
  }
  if (ipp_attribute_t* suportadas = cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, "media")) {
    for (int i = 0; i < ippGetCount(suportadas); ++i) {
      if (const char* t = ippGetString(suportadas, i, nullptr)) midias.second.emplace_back(t);
    }
  }
  cupsFreeDestInfo(info);
  return midias;
}

// The queue's paper: the medium chosen for it on this computer (lpoptions) when there is one, else
// what its driver or printer says.
bool impressora_rolo_80mm(cups_dest_t* d) {
  const char* escolhida = cupsGetOption("media", d->num_options, d->options);
  if (escolhida && *escolhida) {
    const std::string_view m(escolhida);
    // ("media" may also name the tray or the type after a comma.)
    if (const auto largura = midia_largura_mm(m.substr(0, m.find(',')))) {
      return largura_de_rolo(*largura);
    }
  }
  const auto [padrao, suportadas] = midias_da_impressora(d);
  return midia_rolo_80mm(padrao, suportadas);
}

}  // namespace

std::optional<double> midia_largura_mm(std::string_view nome) {
  const std::string n(nome);
  if (n.empty()) return std::nullopt;
  for (auto* ler : {pwgMediaForPWG, pwgMediaForPPD, pwgMediaForLegacy}) {
    if (const pwg_media_t* m = ler(n.c_str()); m && m->width > 0) return m->width / 100.0;
  }
  return largura_xy(nome);
}

bool midia_rolo_80mm(std::string_view padrao, const std::vector<std::string>& suportadas) {
  if (const auto largura = midia_largura_mm(padrao)) return largura_de_rolo(*largura);
  bool rolo = false;
  for (const std::string& s : suportadas) {
    const auto largura = midia_largura_mm(s);
    if (!largura) continue;
    if (*largura > rolo_maximo_mm) return false;
    rolo = rolo || largura_de_rolo(*largura);
  }
  return rolo;
}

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
    lista.push_back({d.name, info && *info ? info : d.name, d.is_default != 0,
                     impressora_rolo_80mm(&destinos[i])});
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
