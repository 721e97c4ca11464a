#pragma once
// What the page prints, as the page describes it: the paper and the document's name. From it follow
// the PDF's page, the file name offered for saving and the media of a print job.
#include <string>
#include <string_view>

namespace zantu {

enum class Papel { a4, rolo };

inline constexpr double a4_largura_mm = 210;
inline constexpr double a4_altura_mm = 297;
inline constexpr double a4_margem_mm = 12;
inline constexpr double rolo_largura_mm = 80;
// The roll's margins above and below, in points, as the PDF's page takes them (whole points). At
// its sides the page puts its 72 mm of text in the middle of the 80 mm itself, where a thermal
// printer prints.
inline constexpr int rolo_margem_pt = 6;
// A quarter of a point to spare on a roll's length: the engine lays the page's length out in
// fractions of a pixel rounded down, and a document exactly as long as the page would lose its last
// fraction to a second page.
inline constexpr double rolo_folga_pt = 0.25;
// A roll is cut where the receipt ends; these bound what any receipt can measure.
inline constexpr double rolo_altura_minima_mm = 20;
inline constexpr double rolo_altura_maxima_mm = 5000;
// What of an A4 sheet holds its document, in CSS pixels (96 to the inch): the sheet less its
// margins, with 1.5 % to spare, since the engine lays a sheet's lines and table rows out in whole
// pixels on paper, a little longer than on the page that measured them.
inline constexpr double a4_altura_util_px = (a4_altura_mm - 2 * a4_margem_mm) * 96 / 25.4 * 0.985;
// Drawn smaller than this, a sheet's document is no longer read at ease.
inline constexpr double a4_escala_minima = 0.8;

struct DocumentoImpresso {
  Papel papel = Papel::a4;
  double altura_mm = a4_altura_mm;  // the page's length: the roll's as measured, or the sheet's
  std::string nome = "Documento";
};

// The length of roll that holds a document `altura_px` CSS pixels tall (96 to the inch) as it is
// laid out for paper: the document and the margins above and below, in whole points rounded up
// (the PDF's page is whole points long), within the bounds above. Not a number or not above 0:
// an A4 sheet's length.
double rolo_altura_mm(double altura_px);

// The page rule the roll's page is drawn with: 80 mm wide, the length in whole points, the margins
// above and below.
std::string rolo_regra_pagina(double altura_mm);

// How much an A4 document `altura_px` CSS pixels tall as laid out for paper (186 mm wide) is drawn
// smaller so that it fits one sheet: 1 when it fits already, or when it would come out smaller than
// `a4_escala_minima` (a document that long prints at its size, over as many sheets as it takes).
// Not a number or not above 0: 1.
double a4_escala(double altura_px);

// The script that sets a scale on the page's print area (`a4_escala`), which its print rules draw
// the sheet's document at; 1 draws it as it is.
std::string a4_escala_js(double escala);

// The page's description, a JSON object {"formato": "a4" | "cupom", "altura_mm", "nome"}. What is
// missing or of the wrong shape takes the A4 sheet and the name "Documento"; a roll without a
// usable length gets an A4 sheet's length, one beyond the bounds the nearest bound.
DocumentoImpresso documento_ler(std::string_view json);

// The PDF's file name: the document's name, the characters a file name cannot hold here or on a
// memory stick made "-", with ".pdf" at the end.
std::string documento_arquivo(const DocumentoImpresso& d);

// The media option of a print job: "A4", or the roll's "Custom.80x{length}mm".
std::string documento_midia(const DocumentoImpresso& d);

}  // namespace zantu
