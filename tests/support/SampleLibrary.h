#pragma once

#include "phone/PhoneLibrary.h"

#include <QDate>
#include <QRandomGenerator>

namespace vitrel::test {

// A library of every archived key over `days` days up to `last`, with escapes,
// non-ASCII and control characters, members out of order or twice, repeated
// ids and records missing here and there.
PhoneLibrary sampleLibrary(QRandomGenerator& random, int days, const QDate& last);

} // namespace vitrel::test
