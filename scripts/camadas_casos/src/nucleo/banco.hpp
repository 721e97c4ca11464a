// Allowed: a header of its own layer.
#include <string>
