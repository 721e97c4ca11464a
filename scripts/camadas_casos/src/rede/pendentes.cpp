#include "rede/pendentes.hpp"
#include "rede/conexao.hpp"
