// Allowed: a header beside it.
#include "limites.hpp"
