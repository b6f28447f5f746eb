#pragma once

#include <QString>

#include <ostream>

// Failed comparisons of texts print the text, not its UTF-16 units.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
