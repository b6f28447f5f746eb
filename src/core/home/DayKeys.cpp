#include "home/DayKeys.h"

#include <QDate>

namespace vitrel::DayKeys {

namespace {

bool digits(const QString& s, qsizetype from, qsizetype count, int& out) {
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + int(c - u'0');
    }
    out = v;
    return true;
}

} // namespace

bool isDay(const QString& text) {
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-') return false;
    int y = 0, m = 0, d = 0;
    if (!digits(text, 0, 4, y) || !digits(text, 5, 2, m) || !digits(text, 8, 2, d)) return false;
    return QDate::isValid(y, m, d);
}

QString latest(const HomeDayMap& days) {
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        if (isDay(it->first)) return it->first;
    return days.empty() ? QString() : days.rbegin()->first;
}

} // namespace vitrel::DayKeys
