/*
 * Converts chat turns and sessions to and from JSON objects. Reading is all or nothing: a bad
 * member fails its turn, and a bad turn fails the whole session, which then comes back as nullopt.
 * The helpers test each member's type, while members with other names are ignored. Writing leaves
 * out optional members that are not set, which reading takes as absent again.
 */
#include "phone/ChatSession.h"

#include "common/Ids.h"
#include "common/Json.h"

#include <QJsonArray>

namespace vitrel {

namespace {

// QUuid writes lower case hex digits, so the upper case form needs the extra step.
QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A required member: present, not null, of the expected type.
std::optional<QString> requiredText(const QJsonObject& o, const QString& key) {
    // A missing key gives an undefined value, which is no string, so one test covers missing, null
    // and wrong type. An empty text passes.
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QUuid> requiredId(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return parseId(v.toString());
}

// An optional member is absent when missing or null; any other type than
// expected fails the record, so `ok` goes false.
template <typename T, typename Read>
std::optional<T> optionalMember(const QJsonObject& o, const QString& key, bool& ok, Read read) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // The result is empty both for an absent and for a bad member; only `ok` tells them apart. It
    // is never set back to true, so one flag can gather several calls.
    std::optional<T> r = read(v);
    if (!r) ok = false;
    return r;
}

std::optional<QString> readText(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QUuid> readId(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return parseId(v.toString());
}

// One element that is no text fails the whole list. An empty array gives an empty list, which is
// not the same as absent.
std::optional<QStringList> readTextList(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

} // namespace

QJsonObject ChatTurn::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText(id));
    o.insert(QStringLiteral("role"), role);
    o.insert(QStringLiteral("content"), content);
    o.insert(QStringLiteral("createdAt"), createdAt);
    if (chip) o.insert(QStringLiteral("chip"), *chip);
    if (artifactID) o.insert(QStringLiteral("artifactID"), idText(*artifactID));
    if (sent) o.insert(QStringLiteral("sent"), *sent);
    // An empty list is still written, as [], and so reads back as set.
    if (topic) o.insert(QStringLiteral("topic"), QJsonArray::fromStringList(*topic));
    return o;
}

std::optional<ChatTurn> ChatTurn::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = requiredId(o, QStringLiteral("id"));
    const auto role = requiredText(o, QStringLiteral("role"));
    const auto content = requiredText(o, QStringLiteral("content"));
    const auto createdAt = requiredText(o, QStringLiteral("createdAt"));
    // Must come before the values are dereferenced below.
    if (!id || !role || !content || !createdAt) return std::nullopt;
    bool ok = true;
    ChatTurn t{*id,
               *role,
               *content,
               optionalMember<QString>(o, QStringLiteral("chip"), ok, readText),
               *createdAt,
               optionalMember<QUuid>(o, QStringLiteral("artifactID"), ok, readId),
               optionalMember<QString>(o, QStringLiteral("sent"), ok, readText),
               optionalMember<QStringList>(o, QStringLiteral("topic"), ok, readTextList)};
    // `ok` counts only now, after all four optional members have been read.
    if (!ok) return std::nullopt;
    return t;
}

QJsonObject ChatSession::toJson() const {
    QJsonArray turns;
    for (const ChatTurn& t : messages)
        turns.append(t.toJson());
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText(id));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("messages"), turns);
    o.insert(QStringLiteral("createdAt"), createdAt);
    o.insert(QStringLiteral("updatedAt"), updatedAt);
    return o;
}

std::optional<ChatSession> ChatSession::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = requiredId(o, QStringLiteral("id"));
    const auto title = requiredText(o, QStringLiteral("title"));
    const auto createdAt = requiredText(o, QStringLiteral("createdAt"));
    const auto updatedAt = requiredText(o, QStringLiteral("updatedAt"));
    const QJsonValue turns = o.value(QStringLiteral("messages"));
    // The two times are kept as text and not checked as dates. "messages" must be there, but may
    // be an empty array.
    if (!id || !title || !createdAt || !updatedAt || !turns.isArray()) return std::nullopt;
    ChatSession s{*id, *title, {}, *createdAt, *updatedAt};
    for (const QJsonValue& t : turns.toArray()) {
        // Dropping just the bad turn would leave a session with a silent hole, so the read ends
        // instead.
        auto turn = ChatTurn::fromJson(t);
        if (!turn) return std::nullopt;
        s.messages.append(std::move(*turn));
    }
    return s;
}

} // namespace vitrel
