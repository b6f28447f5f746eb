/*
 * Holds json::parseStringMap to the reading QJsonDocument gives of the same bytes, both in what it
 * accepts and in the texts it returns. One test feeds hand-picked documents, the other feeds
 * stores written by json::appendStringMap from random texts, first whole and then damaged. No
 * expected values are written down: both readings are optional maps, so a refusal by one and not
 * the other fails as well.
 */
#include "common/Json.h"
#include "common/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

using TextMap = std::map<QString, QString>;

// What QJsonDocument alone reads from the bytes: the reading every store of
// texts had before, and must keep.
std::optional<TextMap> qtStringMapReading(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Refusals of all kinds become the same nullopt, so the comparison covers whether a text is
    // refused, not why.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    TextMap out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // One member that is not a text refuses the whole map; toString() alone would make it an
        // empty text.
        if (!it.value().isString()) return std::nullopt;
        out.emplace(it.key(), it.value().toString());
    }
    return out;
}

// Builds a string from raw UTF-16 units, since a literal cannot spell a lone surrogate such as
// 0xd800.
QString mapTextUnits(std::initializer_list<char16_t> us) {
    QString s;
    for (char16_t u : us)
        s.append(QChar(u));
    return s;
}

TEST(JsonStringMapTest, ReadsEveryTextAsQtDoes) {
    // Raw literals leave their escapes for the parser, while ordinary ones put the bytes
    // themselves in. Some of those are split, as before "bom", because a hex escape would take the
    // b as one more digit. The last entry gives its length, 10, to keep the zero byte after nine
    // characters of JSON.
    const std::vector<QByteArray> texts{
        "{}",
        " \t\r\n{ } \n",
        R"({"a":"1"})",
        R"({"a":"1","a":"2"})",
        R"({"b":"x","a":"y"})",
        R"( { "a" : "x" , "b" : "" } )",
        R"({"":""})",
        R"({"k":"[{\"date\":\"2024-01-01\",\"v\":0.0}]"})",
        R"({"k":"\" \\ \/ \b \f \n \r \t"})",
        R"({"k":"\u0000\u001f\u00e9\u20ac\uFFFF\ufeff"})",
        R"({"k":"\ud83d\ude00"})",
        R"({"k":"\ud800"})",
        R"({"k":"\udc00x"})",
        R"({"k":"\u12"})",
        R"({"k":"\u12g4"})",
        R"({"k":"\x"})",
        R"({"k":"\'"})",
        "{\"k\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}",
        "{\"k\":\"\xef\xbb\xbf" "bom\"}",
        "{\"k\":\"a\xef\xbb\xbf" "b\\n\xef\xbb\xbf" "c\"}",
        "{\"\xef\xbb\xbf" "k\":\"v\"}",
        "\xef\xbb\xbf{\"k\":\"v\"}",
        "{\"k\":\"\xef\xbf\xbe\xef\xbf\xbf\"}",
        "{\"k\":\"\xc3\"}",
        "{\"k\":\"\xc0\xaf\"}",
        "{\"k\":\"\xed\xa0\x80\"}",
        "{\"k\":\"\xf4\x90\x80\x80\"}",
        "{\"k\":\"\xff\"}",
        "{\"k\":\"tab\there\"}",
        "{\"k\":\"line\nbreak\"}",
        "{\"k\":\"\x7f\"}",
        R"({"a":"1",})",
        R"({"a":"1" "b":"2"})",
        R"({"a":"1"}x)",
        R"({"a":"1"}{})",
        R"({"a":1})",
        R"({"a":null})",
        R"({"a":["x"]})",
        R"({"a":"1)",
        R"({"a)",
        R"({"a":)",
        R"({)",
        R"(["a"])",
        R"("a")",
        "",
        QByteArray("{\"a\":\"1\"}\0", 10),
    };
    for (const QByteArray& text : texts)
        EXPECT_EQ(json::parseStringMap(text), qtStringMapReading(text)) << text.toStdString();
}

// Stores written by our writer, with texts of every kind, and those stores
// cut short or with a byte changed: each reads as Qt reads it.
TEST(JsonStringMapTest, ReadsWrittenAndDamagedStoresAsQtDoes) {
    const std::vector<QString> pieces{QStringLiteral("plain"),
                                      QStringLiteral("[{\"date\":\"2024-01-01\",\"hr\":72.0}]"),
                                      QStringLiteral("quote \" backslash \\ slash /"),
                                      QStringLiteral("é 中文 ✓"),
                                      QString::fromUtf8("\xf0\x9f\x98\x80"),
                                      mapTextUnits({0x01, 0x1f, 0x7f, 0x80, 0xfeff, 0xfffe, 0xffff, 0x2028}),
                                      mapTextUnits({0xfeff, u'x'}),
                                      mapTextUnits({0xd800}),
                                      mapTextUnits({0xdc00, u'x'}),
                                      QString()};
    // A fixed seed makes each run build the same stores, so a failing round comes back.
    QRandomGenerator random(44);
    for (int round = 0; round < 2000; ++round) {
        TextMap map;
        const int members = random.bounded(5);
        for (int m = 0; m < members; ++m) {
            // The cut counts UTF-16 units from 0 to 5, so a key can be empty or end inside a
            // surrogate pair: one unit of the emoji is a lone surrogate. Equal keys overwrite each
            // other, so the map may end up smaller than members.
            QString key = pieces[random.bounded(qsizetype(pieces.size()))].left(random.bounded(6));
            QString value;
            for (int p = random.bounded(4); p > 0; --p)
                value += pieces[random.bounded(qsizetype(pieces.size()))];
            map[key] = value;
        }
        QByteArray bytes;
        json::appendStringMap(bytes, map);
        ASSERT_EQ(json::parseStringMap(bytes), qtStringMapReading(bytes)) << bytes.toStdString();
        if (bytes.size() < 2) continue;
        QByteArray damaged = bytes;
        // The new length is below the old one, so at least one byte goes. A replaced byte may draw
        // its old value again, which does no harm because both sides read the same bytes.
        if (random.bounded(2)) damaged.truncate(random.bounded(bytes.size()));
        else damaged[random.bounded(damaged.size())] = char(random.bounded(256));
        EXPECT_EQ(json::parseStringMap(damaged), qtStringMapReading(damaged)) << damaged.toStdString();
    }
}

} // namespace
