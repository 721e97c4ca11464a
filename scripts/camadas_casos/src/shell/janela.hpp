// Allowed: Qt and every layer belong to the shell.
#include <QWidget>

#include "rede/servidor.hpp"
