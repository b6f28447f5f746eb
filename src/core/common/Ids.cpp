/*
 * Makes and strictly reads UUID texts, and hashes text to hex.
 */
#include "common/Ids.h"

namespace vitrel {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseId(const QString& text) {
    if (text.size() != 36 || text.at(8) != u'-' || text.at(13) != u'-' || text.at(18) != u'-' ||
        text.at(23) != u'-')
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString also answers a null id on failure, so null is accepted only when the text spells
    // it out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

QString fnv1aHex(const QString& text) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (char b : text.toUtf8()) {
        // The cast stops bytes from 0x80 up being sign-extended into the high bits.
        h ^= quint64(static_cast<unsigned char>(b));
        h *= 0x100000001b3ULL;
    }
    return QString::number(h, 16);
}

} // namespace vitrel
