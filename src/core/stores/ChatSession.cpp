/*
 * Converts chats and their turns to JSON objects and back. A chat writes its turns through the
 * turn's own conversion and reads them through the matching reader, so both directions must agree
 * on member names. Reading pulls the members through one Reader, and jsonrecord::finished then
 * decides whether the built value is returned.
 */
#include "stores/ChatSession.h"

#include "common/Ids.h"
#include "common/JsonRecord.h"

#include <QJsonArray>

namespace vitrel {

namespace {

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QJsonObject ChatTurn::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText(id));
    o.insert(QStringLiteral("role"), role);
    o.insert(QStringLiteral("content"), content);
    o.insert(QStringLiteral("createdAt"), createdAt);
    // Absent optionals leave their member out instead of writing null, so a turn without a chip
    // has no "chip" member at all.
    if (chip) o.insert(QStringLiteral("chip"), *chip);
    if (artifactID) o.insert(QStringLiteral("artifactID"), idText(*artifactID));
    if (sent) o.insert(QStringLiteral("sent"), *sent);
    if (topic) o.insert(QStringLiteral("topic"), QJsonArray::fromStringList(*topic));
    return o;
}

std::optional<ChatTurn> ChatTurn::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    // The values fill the struct by position, so they must follow its declaration order: chip
    // stands before createdAt here, although toJson inserts it later. Swapping two text members
    // would still compile.
    ChatTurn t{r.id("id"),
               r.text("role"),
               r.text("content"),
               r.optionalText("chip"),
               r.text("createdAt"),
               r.optionalId("artifactID"),
               r.optionalText("sent"),
               r.optionalTexts("topic")};
    return jsonrecord::finished(r, std::move(t));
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
    jsonrecord::Reader r(value);
    ChatSession s{r.id("id"), r.text("title"),
                  r.list<ChatTurn, QList<ChatTurn>>("messages", &ChatTurn::fromJson), r.text("createdAt"),
                  r.text("updatedAt")};
    return jsonrecord::finished(r, std::move(s));
}

} // namespace vitrel
