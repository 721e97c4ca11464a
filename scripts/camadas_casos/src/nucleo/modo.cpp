#include "nucleo/modo.hpp"
#include "nucleo/config.hpp"
