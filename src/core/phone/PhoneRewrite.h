#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A key's text filtered and written anew from one simdjson read, byte for
// byte as the text path writes it (QJsonDocument read, filtered, written
// compact). Absent where that cannot be promised: simdjson refuses the text
// or may read it otherwise than Qt; the caller then takes the text path for
// that key.
namespace vitrel::PhoneRewrite {

// An array of objects with the named members left out of every object; the
// text itself when it is not an array holding only objects.
std::optional<QString> withoutMembers(const QString& text, const QStringList& members);

// The elements of an array of objects whose `keep` entry is true, in order;
// `keep` holds one entry per element. The text itself when it is not an array
// holding only objects.
std::optional<QString> keepOnly(const QString& text, const std::vector<bool>& keep);

} // namespace vitrel::PhoneRewrite
