/*
 * Reads typed values out of a JSON tree by property name. Required reads go through `property`,
 * where a missing or null value is a failure; optional ones go through `optionalProperty`, where
 * it counts as absent. The typed readers add a check of the kind on top and never convert, so a
 * number is not accepted as a text.
 */
#include "report/writer/GeneratedContent.h"

#include "common/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrel {

Result<GeneratedContent> GeneratedContent::fromJson(const QString& text) {
    const Result<QJsonValue> parsed = json::parse(text.toUtf8());
    if (!parsed) return Result<GeneratedContent>::failure(parsed.error());
    return GeneratedContent(*parsed);
}

QString GeneratedContent::jsonString() const {
    // QJsonDocument takes only an object or an array at the top level, hence the separate branches
    // and the wrapping below.
    if (m_value.isObject())
        return QString::fromUtf8(QJsonDocument(m_value.toObject()).toJson(QJsonDocument::Compact));
    if (m_value.isArray())
        return QString::fromUtf8(QJsonDocument(m_value.toArray()).toJson(QJsonDocument::Compact));
    // A lone value: wrap it to let the writer spell it, then drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{m_value}).toJson(QJsonDocument::Compact);
    // Drops one byte at each end: ["a"] is 5 bytes, and the 3 from offset 1 are "a" with its
    // quotes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString GeneratedContent::wrongKind(const QString& name, const char* kind) {
    return QStringLiteral("The property \"%1\" is not %2.").arg(name, QLatin1String(kind));
}

Result<GeneratedContent> GeneratedContent::property(const QString& name) const {
    // On anything but an object, toObject() gives an empty object, so the lookup is harmless and
    // the check below reports the property as missing.
    const QJsonValue v = m_value.toObject().value(name);
    if (!m_value.isObject() || v.isUndefined() || v.isNull())
        return Result<GeneratedContent>::failure(QStringLiteral("Missing property \"%1\".").arg(name));
    return GeneratedContent(v);
}

Result<QString> GeneratedContent::text(const QString& name) const {
    const Result<GeneratedContent> p = property(name);
    if (!p) return Result<QString>::failure(p.error());
    // An empty text passes; only the kind is tested.
    if (!p->m_value.isString()) return Result<QString>::failure(wrongKind(name, "a text"));
    return p->m_value.toString();
}

Result<QStringList> GeneratedContent::texts(const QString& name) const {
    return list<QString>(name, [&name](const GeneratedContent& c) -> Result<QString> {
        // The error names the list property, not the position of the failing element.
        if (!c.m_value.isString()) return Result<QString>::failure(wrongKind(name, "a list of texts"));
        return c.m_value.toString();
    });
}

Result<std::optional<GeneratedContent>> GeneratedContent::optionalProperty(const QString& name) const {
    using R = Result<std::optional<GeneratedContent>>;
    // Absence is only meaningful inside an object, so a container of another kind fails even for
    // an optional property.
    if (!m_value.isObject()) return R::failure(QStringLiteral("Missing property \"%1\".").arg(name));
    const QJsonValue v = m_value.toObject().value(name);
    if (v.isUndefined() || v.isNull()) return std::optional<GeneratedContent>();
    return std::optional<GeneratedContent>(GeneratedContent(v));
}

Result<std::optional<QString>> GeneratedContent::optionalText(const QString& name) const {
    using R = Result<std::optional<QString>>;
    const Result<std::optional<GeneratedContent>> p = optionalProperty(name);
    if (!p) return R::failure(p.error());
    // `p` holds an optional inside a Result: the line above tests the read, this one whether a
    // value was there.
    if (!*p) return std::optional<QString>();
    if (!(*p)->m_value.isString()) return R::failure(wrongKind(name, "a text"));
    return std::optional<QString>((*p)->m_value.toString());
}

Result<std::optional<QStringList>> GeneratedContent::optionalTexts(const QString& name) const {
    using R = Result<std::optional<QStringList>>;
    const Result<std::optional<GeneratedContent>> p = optionalProperty(name);
    if (!p) return R::failure(p.error());
    if (!*p) return std::optional<QStringList>();
    // Reads the property again by name. It is known to be present and not null by now, so a
    // failure here means a wrong kind.
    const Result<QStringList> list = texts(name);
    if (!list) return R::failure(list.error());
    return std::optional<QStringList>(*list);
}

} // namespace vitrel
