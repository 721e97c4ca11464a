#include "nucleo/documentos.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace zantu {

namespace {
int soma_ponderada(std::span<const int> digitos, std::span<const int> pesos) {
  int s = 0;
  for (std::size_t i = 0; i < pesos.size(); ++i) s += digitos[i] * pesos[i];
  return s;
}

int verificador_cpf(int s) {
  const int v = (s * 10) % 11;
  return v == 10 ? 0 : v;
}

int verificador_cnpj(int s) {
  const int r = s % 11;
  return r < 2 ? 0 : 11 - r;
}

bool cpf_valido(const std::vector<int>& d) {
  static constexpr std::array<int, 10> pesos{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  return verificador_cpf(soma_ponderada(d, std::span(pesos).subspan(1))) == d[9] &&
         verificador_cpf(soma_ponderada(d, pesos)) == d[10];
}

bool cnpj_valido(const std::vector<int>& d) {
  static constexpr std::array<int, 13> pesos{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  return verificador_cnpj(soma_ponderada(d, std::span(pesos).subspan(1))) == d[12] &&
         verificador_cnpj(soma_ponderada(d, pesos)) == d[13];
}

// The CNPJ issued since July 2026: twelve digits or letters, then two check digits. Each character
// is worth its ASCII code minus 48 ("0"–"9" keep their values, "A" is 17); the check digits follow
// the numeric rule. Only ASCII letters and digits count, lower case as upper; a text without a
// letter among the twelve is left to the digits-only rule.
bool cnpj_alfanumerico_valido(std::string_view texto) {
  std::vector<int> valores;
  bool tem_letra = false;
  for (char c : texto) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool letra = c >= 'A' && c <= 'Z';
    if (!letra && (c < '0' || c > '9')) continue;
    if (valores.size() == 14) return false;
    if (letra) {
      if (valores.size() >= 12) return false;
      tem_letra = true;
    }
    valores.push_back(c - '0');
  }
  return tem_letra && valores.size() == 14 && cnpj_valido(valores);
}
}  // namespace

std::vector<int> digitos_extrair(std::string_view texto) {
  std::vector<int> digitos;
  for (char c : texto) {
    if (c >= '0' && c <= '9') digitos.push_back(c - '0');
  }
  return digitos;
}

bool cpf_cnpj_validar(std::string_view texto) {
  if (cnpj_alfanumerico_valido(texto)) return true;
  const std::vector<int> d = digitos_extrair(texto);
  // Repeated digits pass the check-digit arithmetic but are not real numbers.
  if (d.empty() || std::all_of(d.begin(), d.end(), [&](int x) { return x == d.front(); })) {
    return false;
  }
  if (d.size() == 11) return cpf_valido(d);
  if (d.size() == 14) return cnpj_valido(d);
  return false;
}

nlohmann::json textos_para_json(const std::vector<std::string>& textos) {
  nlohmann::json lista = nlohmann::json::array();
  for (const std::string& t : textos) lista.push_back(t);
  return lista;
}

}  // namespace zantu
