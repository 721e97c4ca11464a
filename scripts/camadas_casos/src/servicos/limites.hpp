#include "nucleo/banco.hpp"
