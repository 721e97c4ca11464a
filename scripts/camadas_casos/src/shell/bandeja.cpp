// Forbidden: the shell stands below the program that starts it.
#include "programa/encaixes.hpp"
