// Forbidden: the core library builds without Qt.
#include <QString>
