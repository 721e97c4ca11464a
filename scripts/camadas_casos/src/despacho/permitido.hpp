// Allowed: the ground, from src/ in either form, and headers from outside the tree.
#include <fmt/format.h>
#include <nucleo/banco.hpp>

#include "nucleo/banco.hpp"
