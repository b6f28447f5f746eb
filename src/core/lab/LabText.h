#pragma once

#include <QString>

namespace vitrel {

// A label put inside a sentence: its first character lowered, unless the
// second character is an upper-case letter ("HRV", "REM sleep", "iPhone walk").
QString lowercasedFirst(const QString& s);

} // namespace vitrel
