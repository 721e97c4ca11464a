// Forbidden: src/ is on the include path, so the angled form names src/rede too.
#include <rede/servidor.hpp>
