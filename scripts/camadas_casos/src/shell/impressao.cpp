// Forbidden: the shell reaches no business area but through the bridge.
#include "servicos/financeiro/formas.hpp"
