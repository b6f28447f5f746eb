#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vitrel::test {

inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace vitrel::test
