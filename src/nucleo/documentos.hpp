#pragma once
// Brazilian taxpayer numbers (CPF, CNPJ) and small text-list helpers.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

// The ASCII digits of the text, each as its value 0..9.
std::vector<int> digitos_extrair(std::string_view texto);
// True for a valid CPF (11 digits) or CNPJ by their check digits: 14 digits, or the alphanumeric
// CNPJ (12 digits or letters, at least one a letter, then 2 check digits; punctuation and letter
// case do not matter).
bool cpf_cnpj_validar(std::string_view texto);
// A JSON array of strings in the same order.
nlohmann::json textos_para_json(const std::vector<std::string>& textos);

}  // namespace zantu
