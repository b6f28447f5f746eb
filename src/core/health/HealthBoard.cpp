#include "health/HealthBoard.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/J.h"

#include <QJsonObject>
#include <QTime>

namespace vitrel {

std::optional<double> HealthBoard::num(const QJsonValue& value) {
    return json::looseNumber(value);
}

std::optional<qint64> HealthBoard::integer(const QJsonValue& value) {
    const auto d = num(value);
    if (!d) return std::nullopt;
    return roundedInt(*d);
}

std::optional<qint64> HealthBoard::hrr(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    return integer(value.toObject().value(QStringLiteral("value")));
}

QString HealthBoard::clock(const QString& text) {
    if (const auto t = J::instant(text)) {
        const QTime local = t->toLocalTime().time();
        return QString::asprintf("%02d:%02d", local.hour(), local.minute());
    }
    const qsizetype cut = text.indexOf(u'T');
    if (cut < 0) return {};
    return graphemePrefix(text.mid(cut + 1), 5);
}

QString HealthBoard::localStamp(const QString& text) {
    const auto t = J::instant(text);
    if (!t) return graphemePrefix(text, 16).replace(u'T', u' ');
    return J::dayKey(*t) + u' ' + clock(text);
}

} // namespace vitrel
