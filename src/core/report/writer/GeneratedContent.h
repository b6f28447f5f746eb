#pragma once

#include "common/Result.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vitrel {

// What a model generated for a schema: a tree of named properties, lists and
// texts. The readers fail with a short text naming the property; they never
// default a value.
class GeneratedContent {
public:
    explicit GeneratedContent(QJsonValue value) : m_value(std::move(value)) {}

    // Parses the content's JSON text.
    static Result<GeneratedContent> fromJson(const QString& text);

    const QJsonValue& value() const { return m_value; }
    QString jsonString() const;

    // A required property.
    Result<GeneratedContent> property(const QString& name) const;
    Result<QString> text(const QString& name) const;
    Result<QStringList> texts(const QString& name) const;
    // An optional property: absent when missing (or null), a failure when of another kind.
    Result<std::optional<QString>> optionalText(const QString& name) const;
    Result<std::optional<QStringList>> optionalTexts(const QString& name) const;
    Result<std::optional<GeneratedContent>> optionalProperty(const QString& name) const;

    // A required list read element by element; any failing element fails the list.
    template <typename T>
    Result<QList<T>> list(const QString& name,
                          const std::function<Result<T>(const GeneratedContent&)>& read) const {
        const Result<GeneratedContent> p = property(name);
        if (!p) return Result<QList<T>>::failure(p.error());
        if (!p->m_value.isArray()) return Result<QList<T>>::failure(wrongKind(name, "a list"));
        QList<T> out;
        for (const QJsonValue& element : p->m_value.toArray()) {
            Result<T> r = read(GeneratedContent(element));
            if (!r) return Result<QList<T>>::failure(r.error());
            out.append(std::move(r).value());
        }
        return out;
    }

private:
    static QString wrongKind(const QString& name, const char* kind);
    QJsonValue m_value;
};

} // namespace vitrel
