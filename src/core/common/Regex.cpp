/*
 * Builds each pattern with Unicode properties switched on, adding the caller's extra options and,
 * when asked, case-insensitive matching.
 */
#include "common/Regex.h"

namespace vitrel {

QRegularExpression regex(const QString& pattern, Case c, QRegularExpression::PatternOptions extra) {
    QRegularExpression::PatternOptions o = extra | QRegularExpression::UseUnicodePropertiesOption;
    if (c == Case::Insensitive) o |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, o);
}

} // namespace vitrel
