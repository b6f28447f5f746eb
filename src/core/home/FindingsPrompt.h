#pragma once

#include "home/Findings.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace vitrel::Findings {

// The block of the phone's own conclusions that goes with a chat question: a
// header and one prompt line per finding, cut to 450 characters in the compact
// form and 900 otherwise by dropping the least severe lines first (earlier
// ones first among equals). A question about patterns or causes gets every
// pattern the phone found instead of the first three. Empty when there is
// nothing to say.
QString block(const PhoneLibrary& library, const QString& question, bool compact, const QDateTime& now);
// The same from a snapshot's records.
QString block(const PhoneData& data, const QString& question, bool compact, const QDateTime& now);

// The block of these findings, in their order.
QString block(const std::vector<Finding>& findings, bool compact);

// Whether the question asks about patterns or causes ("why", "linked", ...).
bool asksAboutPatterns(const QString& question);

} // namespace vitrel::Findings
