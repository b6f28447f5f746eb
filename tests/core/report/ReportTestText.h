#pragma once

#include "support/Printers.h"

#include <QString>

namespace vitrel::test {

inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace vitrel::test
