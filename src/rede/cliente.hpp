#pragma once
// The terminal side, whole: its HTTP requests to the server (http_cliente), its link to the server
// (conexao), the forwarding of business commands (encaminhar) and the settling of its doubts
// (duvidas). For a caller that uses more than one of them.
#include "rede/conexao.hpp"
#include "rede/duvidas.hpp"
#include "rede/encaminhar.hpp"
#include "rede/http_cliente.hpp"
