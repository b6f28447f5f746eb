#pragma once

#include <QRegularExpression>

namespace vitrel {

enum class Case { Sensitive, Insensitive };

// Every pattern of the project goes through here: Unicode-aware \b \w \d \s.
QRegularExpression regex(const QString& pattern, Case c = Case::Sensitive,
                         QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption);

} // namespace vitrel
