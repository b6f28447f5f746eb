/*
 * Checks the Reader that takes typed members out of a JSON object and remembers its first failure.
 * Single accessors run from a table: readWith calls one by name on the member "k" and turns the
 * result into text, so that values of different types compare in one loop. The later tests use the
 * Reader directly, for its error messages, for lists and nested records read through a function
 * for each element, and for the finish step that turns a failed reader into no value.
 */
#include "common/JsonRecord.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace vitrel;
using jsonrecord::Reader;

namespace {

// A text that does not parse gives an empty object, so a slip in a case's JSON shows up as a
// missing member.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// What one accessor made of the member "k": whether the record still reads,
// and the value it gave as text ("-" when absent).
struct Read {
    bool ok;
    QString value;
};

// The branch is picked at compile time, since QString::number takes no text, list or id. A bool
// has its own branch because it would print as 1 or 0. The rest goes through the double overload,
// where 17 digits tell any two doubles apart and whole numbers are exact up to 2^53.
template <typename T> QString shown(const std::optional<T>& v) {
    if (!v) return QStringLiteral("-");
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else if constexpr (std::is_same_v<T, QStringList>)
        return v->join(u',');
    else if constexpr (std::is_same_v<T, QUuid>)
        return v->toString(QUuid::WithoutBraces);
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*v, 'g', 17);
}

// Each call makes a new Reader, so a failure in one case cannot carry over to the next. A name
// that matches no branch leaves the value empty, so a new accessor needs a branch here before the
// table can use it.
Read readWith(const char* accessor, const char* json) {
    Reader r(object(json));
    const QString a = QString::fromLatin1(accessor);
    QString value;
    if (a == u"text")
        value = r.text("k");
    else if (a == u"optionalText")
        value = shown(r.optionalText("k"));
    else if (a == u"integer")
        value = QString::number(r.integer("k"));
    else if (a == u"optionalInteger")
        value = shown(r.optionalInteger("k"));
    else if (a == u"number")
        value = QString::number(r.number("k"));
    else if (a == u"optionalNumber")
        value = shown(r.optionalNumber("k"));
    else if (a == u"boolean")
        value = shown(std::optional<bool>(r.boolean("k")));
    else if (a == u"optionalBoolean")
        value = shown(r.optionalBoolean("k"));
    else if (a == u"id")
        value = r.id("k").toString(QUuid::WithoutBraces);
    else if (a == u"optionalId")
        value = shown(r.optionalId("k"));
    else if (a == u"texts")
        value = r.texts("k").join(u',');
    else if (a == u"optionalTexts")
        value = shown(r.optionalTexts("k"));
    // Asked after the read, since it is the accessor that records a failure.
    return {r.ok(), value};
}

} // namespace

TEST(JsonRecord, EachKindOfMemberReadsStrictly) {
    struct Case {
        const char* accessor;
        const char* json;
        bool ok;
        const char* value;
    };
    // A failed required read still returns a value: an empty text, 0, false, the null id or an
    // empty list. A failed optional one returns nothing, just as an absent one does, so ok has to
    // tell those two apart.
    const Case cases[] = {
        // Texts: a string as it stands; missing or null fails a required one.
        {"text", R"({"k":"a/b"})", true, "a/b"},
        {"text", R"({})", false, ""},
        {"text", R"({"k":null})", false, ""},
        {"text", R"({"k":5})", false, ""},
        {"optionalText", R"({})", true, "-"},
        {"optionalText", R"({"k":null})", true, "-"},
        {"optionalText", R"({"k":true})", false, "-"},
        // Whole numbers: whole, in range, never from a Bool.
        {"integer", R"({"k":2.0})", true, "2"},
        {"integer", R"({"k":3000000000})", true, "3000000000"},
        {"integer", R"({"k":2.5})", false, "0"},
        {"integer", R"({"k":1e20})", false, "0"},
        {"integer", R"({"k":true})", false, "0"},
        {"integer", R"({"k":"2"})", false, "0"},
        {"optionalInteger", R"({"k":null})", true, "-"},
        {"optionalInteger", R"({"k":-7})", true, "-7"},
        {"optionalInteger", R"({"k":0.5})", false, "-"},
        // Numbers: any JSON number, never a Bool or a numeric text.
        {"number", R"({"k":72.5})", true, "72.5"},
        {"number", R"({"k":false})", false, "0"},
        {"number", R"({"k":"72.5"})", false, "0"},
        {"optionalNumber", R"({})", true, "-"},
        {"optionalNumber", R"({"k":0})", true, "0"},
        {"optionalNumber", R"({"k":true})", false, "-"},
        // Bools: never from a number.
        {"boolean", R"({"k":true})", true, "true"},
        {"boolean", R"({"k":1})", false, "false"},
        {"optionalBoolean", R"({"k":null})", true, "-"},
        {"optionalBoolean", R"({"k":0})", false, "-"},
        // Ids: the bare 36-character form, either case.
        {"id", R"({"k":"7bc2014a-e971-4305-84fb-8b5a8720cab9"})", true,
         "7bc2014a-e971-4305-84fb-8b5a8720cab9"},
        {"id", R"({"k":"{7bc2014a-e971-4305-84fb-8b5a8720cab9}"})", false,
         "00000000-0000-0000-0000-000000000000"},
        {"id", R"({"k":"x"})", false, "00000000-0000-0000-0000-000000000000"},
        {"optionalId", R"({"k":null})", true, "-"},
        {"optionalId", R"({"k":7})", false, "-"},
        // Lists of texts: all texts or none.
        {"texts", R"({"k":["a","b"]})", true, "a,b"},
        {"texts", R"({"k":[]})", true, ""},
        {"texts", R"({"k":["a",1]})", false, ""},
        {"texts", R"({"k":"a"})", false, ""},
        {"texts", R"({})", false, ""},
        {"optionalTexts", R"({})", true, "-"},
        {"optionalTexts", R"({"k":["a",null]})", false, "-"},
    };
    for (const Case& c : cases) {
        const Read r = readWith(c.accessor, c.json);
        EXPECT_EQ(r.ok, c.ok) << c.accessor << " " << c.json;
        EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.accessor << " " << c.json;
    }
}

TEST(JsonRecord, TheFirstFailureSticksAndNamesItsKey) {
    Reader r(object(R"({"a":1,"b":"x","c":[1,"two"]})"));
    EXPECT_EQ(r.text("b"), QStringLiteral("x"));
    // The wrong type at "a" comes first, and the missing member read after it must not replace its
    // message.
    r.text("a");
    r.text("missing");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error(), QStringLiteral("wrong type at \"a\""));

    // The failure is there from construction on, before a member is asked for.
    Reader notAnObject(QJsonValue(QStringLiteral("x")));
    EXPECT_EQ(notAnObject.error(), QStringLiteral("expected an object"));

    Reader missing(object("{}"));
    missing.integer("count");
    EXPECT_EQ(missing.error(), QStringLiteral("missing \"count\""));
}

TEST(JsonRecord, ListsAndNestedRecordsReadAllOrNothing) {
    // This reader gives a reason when it refuses a value, while the one below returns a bare
    // nullopt. The error texts further down differ by that.
    const auto whole = [](const QJsonValue& v) { return jsonrecord::integer(v); };
    const auto positive = [](const QJsonValue& v) -> std::optional<qint64> {
        if (!v.isDouble() || v.toDouble() <= 0) return std::nullopt;
        return qint64(v.toDouble());
    };

    Reader good(object(R"({"n":[1,2,3],"m":{"k":"v"}})"));
    EXPECT_EQ(good.list<qint64>("n", whole), (std::vector<qint64>{1, 2, 3}));
    // The second type argument picks the container; without it the list is a std::vector.
    EXPECT_EQ((good.list<qint64, QList<qint64>>("n", positive)), (QList<qint64>{1, 2, 3}));
    // The false makes the list optional: when absent it is empty and the reader stays ok, which
    // finished() at the end of the test also relies on.
    EXPECT_EQ(good.list<qint64>("absent", whole, false), std::vector<qint64>{});
    EXPECT_EQ(good.optionalRecord<qint64>("absent", whole), std::nullopt);
    EXPECT_TRUE(good.ok());

    // One element that does not read fails the record, with the element's reason.
    Reader bad(object(R"({"n":[1,2.5]})"));
    // The 1 had read well before 2.5 failed, yet it is not returned either.
    EXPECT_TRUE(bad.list<qint64>("n", whole).empty());
    EXPECT_EQ(bad.error(), QStringLiteral("n: expected a whole number"));

    // A reader without a reason of its own fails as a wrong type.
    Reader negative(object(R"({"n":[1,-2]})"));
    EXPECT_TRUE(negative.list<qint64>("n", positive).empty());
    EXPECT_EQ(negative.error(), QStringLiteral("wrong type at \"n\""));

    Reader required(object(R"({"n":null})"));
    // For a required list a null counts as missing, not as a wrong type.
    EXPECT_TRUE(required.list<qint64>("n", whole).empty());
    EXPECT_EQ(required.error(), QStringLiteral("missing \"n\""));

    Reader record(object(R"({"r":"x"})"));
    // A record that fails gives a default value, here 0, and its reason is kept with the key in
    // front.
    EXPECT_EQ(record.record<qint64>("r", whole), 0);
    EXPECT_EQ(record.error(), QStringLiteral("r: expected a whole number"));

    // The value passes through only when its reader is ok; finish keeps the reason where finished
    // gives a bare nullopt. Ask after the last read, or a later failure would go unnoticed.
    EXPECT_EQ(jsonrecord::finished(good, 5), 5);
    EXPECT_EQ(jsonrecord::finished(bad, 5), std::nullopt);
    EXPECT_EQ(jsonrecord::finish(bad, 5).error(), QStringLiteral("n: expected a whole number"));
}
