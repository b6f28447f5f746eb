#pragma once

#include <QString>

#include <map>

namespace vitrel {

// The phone library: one of the phone app's storage keys (such as
// "@health/summaries_v8") mapped to that key's JSON text. Readers take it
// loosely: a missing key or an unreadable text is absent data, never an error.
using PhoneLibrary = std::map<QString, QString>;

} // namespace vitrel
