// Forbidden: the command road sits below the business areas.
#include "servicos/limites.hpp"
