#include "rede/conexao.hpp"
#include "rede/pendentes.hpp"
