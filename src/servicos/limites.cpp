#include "servicos/limites.hpp"

#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

void quantidade_conferir(int64_t qtd) {
  if (qtd < -quantidade_maxima || qtd > quantidade_maxima) {
    falhar("Quantidade fora do limite permitido.");
  }
}

void valor_conferir(int64_t valor) {
  if (valor < 0 || valor > valor_maximo) falhar(texto_valor_fora_do_limite);
}

void valor_com_sinal_conferir(int64_t valor) {
  if (valor < -valor_maximo || valor > valor_maximo) falhar(texto_valor_fora_do_limite);
}

int64_t valor_somar(int64_t a, int64_t b) {
  const auto r = soma_checada(a, b);
  if (!r) falhar(texto_valor_fora_do_limite);
  valor_com_sinal_conferir(*r);
  return *r;
}

int64_t valor_multiplicar(int64_t a, int64_t b) {
  const auto r = produto_checado(a, b);
  if (!r) falhar(texto_valor_fora_do_limite);
  valor_com_sinal_conferir(*r);
  return *r;
}

int64_t linha_total_conferir(int64_t qtd, int64_t valor_unit) {
  quantidade_conferir(qtd);
  valor_com_sinal_conferir(valor_unit);
  return valor_multiplicar(qtd, valor_unit);
}

}  // namespace zantu
