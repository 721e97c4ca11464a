/*
 * Turns the page's description of a print into the paper, roll length, PDF file name and media
 * name used to print it. documento_ler parses the JSON into a DocumentoImpresso and clamps the
 * roll length it gives. rolo_altura_mm turns a measured page height in pixels into a roll length,
 * and rolo_regra_pagina writes the matching CSS @page rule. a4_escala and a4_escala_js shrink tall
 * A4 content to fit the sheet. documento_arquivo and documento_midia name the file and the paper.
 */
#include "shell/documento_impresso.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "nucleo/json.hpp"

namespace zantu {

namespace {

constexpr std::size_t nome_maximo = 200;  // bytes, before ".pdf": well inside a file name's 255

std::string texto_de(const nlohmann::json& o, const char* chave) {
  const auto v = o.find(chave);
  return v != o.end() && v->is_string() ? v->get<std::string>() : std::string();
}

// Cuts at a character boundary of UTF-8.
std::string cortar(std::string s, std::size_t maximo) {
  if (s.size() <= maximo) return s;
  std::size_t fim = maximo;
  while (fim > 0 && (static_cast<unsigned char>(s[fim]) & 0xC0) == 0x80) --fim;
  s.resize(fim);
  return s;
}

std::string aparado(std::string s) {
  // Spaces and dots are trimmed at both ends.
  const auto sobra = [](char c) { return c == ' ' || c == '.'; };
  while (!s.empty() && sobra(s.back())) s.pop_back();
  std::size_t inicio = 0;
  while (inicio < s.size() && sobra(s[inicio])) ++inicio;
  return s.substr(inicio);
}

}  // namespace

double rolo_altura_mm(double altura_px) {
  if (!std::isfinite(altura_px) || altura_px <= 0) return a4_altura_mm;
  // 96 px per inch becomes 72 points per inch: 400 px is 300 pt, then the margins and slack are
  // added and the total is rounded up to whole points.
  const double pontos = std::ceil(altura_px * 72 / 96 + 2 * rolo_margem_pt + rolo_folga_pt);
  return std::clamp(pontos * 25.4 / 72, rolo_altura_minima_mm, rolo_altura_maxima_mm);
}

double a4_escala(double altura_px) {
  if (!std::isfinite(altura_px) || altura_px <= 0) return 1;
  if (altura_px <= a4_altura_util_px) return 1;
  const double escala = a4_altura_util_px / altura_px;
  // A scale below the minimum gives 1, leaving the content unscaled.
  return escala < a4_escala_minima ? 1 : escala;
}

std::string a4_escala_js(double escala) {
  // The script answers false when the page has no .area-impressao; a scale of 1 removes the
  // property, and any other scale is set with four decimals.
  return fmt::format(
      "(() => {{ const a = document.querySelector('.area-impressao'); if (!a) return false; "
      "{}; return true; }})()",
      escala == 1 ? std::string("a.style.removeProperty('--escala-a4')")
                  : fmt::format("a.style.setProperty('--escala-a4', '{:.4f}')", escala));
}

std::string rolo_regra_pagina(double altura_mm) {
  // The height is rounded to whole points, and the margin applies to top and bottom only.
  return fmt::format("@page {{ size: {:g}mm {:g}pt; margin: {}pt 0; }}", rolo_largura_mm,
                     std::round(altura_mm * 72 / 25.4), rolo_margem_pt);
}

DocumentoImpresso documento_ler(std::string_view json) {
  DocumentoImpresso d;
  const nlohmann::json o = json_ler_ou_nulo(json);
  if (!o.is_object()) return d;
  // The name is kept only when something is left after trimming, and it is stored untrimmed.
  if (std::string nome = texto_de(o, "nome"); !aparado(nome).empty()) d.nome = std::move(nome);
  // Any format other than "cupom" keeps the default paper.
  if (texto_de(o, "formato") != "cupom") return d;
  d.papel = Papel::rolo;
  const auto altura = o.find("altura_mm");
  if (altura != o.end() && altura->is_number() && std::isfinite(altura->get<double>()) &&
      altura->get<double>() > 0) {
    d.altura_mm = std::clamp(altura->get<double>(), rolo_altura_minima_mm, rolo_altura_maxima_mm);
  }
  return d;
}

std::string documento_arquivo(const DocumentoImpresso& d) {
  std::string nome;
  for (const char c : d.nome) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes and the characters that file systems reserve become '-'.
    const bool proibido =
        u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    nome += proibido ? '-' : c;
  }
  // Trimmed again after the cut, since the cut can leave a trailing space or dot.
  nome = aparado(cortar(aparado(std::move(nome)), nome_maximo));
  return (nome.empty() ? "Documento" : nome) + ".pdf";
}

std::string documento_midia(const DocumentoImpresso& d) {
  if (d.papel == Papel::a4) return "A4";
  // The length is rounded up to whole millimetres, so 123.2 becomes 124.
  return fmt::format("Custom.{:g}x{:g}mm", rolo_largura_mm, std::ceil(d.altura_mm));
}

}  // namespace zantu
