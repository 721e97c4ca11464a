#include "nucleo/config.hpp"
#include "nucleo/estado.hpp"
