#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <ostream>

// Failed comparisons print texts and times as people read them, not as UTF-16
// units. The one copy every test program includes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
