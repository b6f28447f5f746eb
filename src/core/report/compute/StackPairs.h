#pragma once

#include <QString>

#include <optional>

// A coarse tag for a supplement of the phone's Stack log, which the stack check
// uses to choose the supplement and outcome pairs it looks at.
namespace vitrel::StackPairs {

enum class Tag { sleep, recovery, none };
QString rawValue(Tag tag);

// Sleep words are looked for before recovery words, in the compound and the
// name together, case-insensitively.
Tag tag(const QString& name, const std::optional<QString>& compound);

} // namespace vitrel::StackPairs
