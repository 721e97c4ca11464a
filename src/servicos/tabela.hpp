#pragma once
// The areas' rows of the one command table, gathered here, the one floor that knows every area, and
// handed to the road at the program's start.
#include <span>

#include "despacho/tabela.hpp"

namespace zantu {

// Hands every area's rows to the road (tabela_instalar). Called once by each program's start
// (the desktop program, the harness, the tools, the tests and benchmarks) before any command.
void tabela_areas_instalar();

// The areas' rows.
std::span<const LinhaComando> linhas_sistema();
std::span<const LinhaComando> linhas_usuarios();
std::span<const LinhaComando> linhas_catalogo();
std::span<const LinhaComando> linhas_estoque();
std::span<const LinhaComando> linhas_inventarios();
std::span<const LinhaComando> linhas_fornecedores();
std::span<const LinhaComando> linhas_compras();
std::span<const LinhaComando> linhas_vendas();
std::span<const LinhaComando> linhas_status_os();
std::span<const LinhaComando> linhas_os_config();
std::span<const LinhaComando> linhas_textos();
std::span<const LinhaComando> linhas_clientes();
std::span<const LinhaComando> linhas_equipamentos();
std::span<const LinhaComando> linhas_os();
std::span<const LinhaComando> linhas_os_lista();
std::span<const LinhaComando> linhas_os_itens();
std::span<const LinhaComando> linhas_os_recebimentos();
std::span<const LinhaComando> linhas_os_status();
std::span<const LinhaComando> linhas_os_detalhe();
std::span<const LinhaComando> linhas_os_tecnicos();
std::span<const LinhaComando> linhas_os_fotos();
std::span<const LinhaComando> linhas_formas();
std::span<const LinhaComando> linhas_caixa();
std::span<const LinhaComando> linhas_pagar();
std::span<const LinhaComando> linhas_receber();
std::span<const LinhaComando> linhas_empresa();
std::span<const LinhaComando> linhas_painel();
std::span<const LinhaComando> linhas_rel_vendas();
std::span<const LinhaComando> linhas_rel_os();
std::span<const LinhaComando> linhas_backup();

}  // namespace zantu
