#include "common/DeviceName.h"

#include "common/Text.h"

namespace vitrel {

namespace {

QString afterFirst(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

} // namespace

QString deviceName(const QString& phoneName) {
    QString name = phoneName;
    name.replace(QChar(0x00A0), u' ');
    // The possessive is looked for before the ends are trimmed, so that a name
    // that is only a possessive ("Anna's ") comes out empty rather than as the
    // owner's name.
    name = afterFirst(name, QStringLiteral("\u2019s "));
    name = afterFirst(name, QStringLiteral("'s "));
    return trimWhitespace(name);
}

} // namespace vitrel
