// A circle of three units, though no file reaches itself: a source and its header are one unit.
#include "nucleo/modo.hpp"
