#include "despacho/permitido.hpp"
