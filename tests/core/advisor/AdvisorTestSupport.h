#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for the texts these tests compare.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
