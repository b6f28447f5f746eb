#pragma once

#include <QString>

namespace vitrel {

// The recording device's name as the Lab and the reports compare it: no-break
// spaces made plain, outer spaces and tabs trimmed, and an owner's possessive
// ("Anna’s Ring", "Anna's Ring") dropped so that only the model name is left.
QString deviceName(const QString& phoneName);

} // namespace vitrel
