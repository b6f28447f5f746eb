#pragma once

#include <QString>
#include <QStringList>

// The chip shown with a chat question that sent health data: the topic and the
// days (or nights) the sent text actually covered, counted from that text.
namespace vitrel::SliceChip {

// "Sleep · 7 nights, 1 Dec–7 Dec" from the selection's chip ("Sleep · last 7
// nights") and the text that was sent. Without day rows in the text the
// selection's chip stays as it was.
QString label(const QString& router, const QString& sent);

// The distinct days that begin a line of the text ("2026-12-01 | ..." or the
// day alone), ascending.
QStringList dates(const QString& text);

} // namespace vitrel::SliceChip
