/*
 * Compares PhoneRewrite with a Qt reference: each text goes through withoutMembers or keepOnly and
 * also through a parse, a filter and a compact print with QJsonDocument, and the two outputs must
 * be equal. A table of small texts also fixes which inputs withoutMembers must decline by
 * returning no value. A second test repeats the comparison on a generated library, where three
 * named records must not be declined.
 */
#include "common/Json.h"
#include "phone/PhoneRewrite.h"

#include "../../../bench/BenchLibrary.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace vitrel {
namespace {

// The text path: read with Qt, filtered, written compact.
QString qtWithout(const QString& text, const QStringList& members) {
    // A text that does not parse, or that objectArray refuses, comes back exactly as given,
    // spacing included, so PhoneRewrite has to hand such a text back unchanged too.
    const auto top = json::parse(text.toUtf8());
    if (!top) return text;
    const auto rows = json::objectArray(*top);
    if (!rows) return text;
    QJsonArray out;
    for (const QJsonValue& v : *rows) {
        // QJsonObject keeps its members sorted by key, so the printed order can differ from the
        // input: {"y":2,"x":1} comes out as {"x":1,"y":2}, and PhoneRewrite must reproduce that
        // order.
        QJsonObject o = v.toObject();
        for (const QString& m : members)
            o.remove(m);
        out.append(o);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

QString qtKeepOnly(const QString& text, const std::vector<bool>& keep) {
    const auto top = json::parse(text.toUtf8());
    if (!top) return text;
    const auto rows = json::objectArray(*top);
    if (!rows) return text;
    QJsonArray out;
    // at() throws when keep is shorter than the rows, while extra entries would go unnoticed here;
    // the table test therefore checks a list that is too long on PhoneRewrite alone.
    for (qsizetype i = 0; i < rows->size(); ++i)
        if (keep.at(size_t(i))) out.append(rows->at(i));
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

struct Row {
    const char* name;
    const char* text;
    bool written; // false: left to the text path
};

// Written from simdjson's reading where it reads as Qt does; left to the text
// path where it may not.
const Row kRows[] = {
    {"plain", R"([{"date":"2026-03-05","steps":1,"b":[1,{"y":2,"x":1}],"a":null}])", true},
    {"texts", R"([{"n":"caf\u00e9 😀 \"q\" \\ \/ \n\t\u0001\u001f é","é":1,"":2,"\u007f":3}])", true},
    {"numbers",
     R"([{"a":1e300,"b":1.5e-5,"c":9007199254740993,"d":12345678901234567890,"e":-9223372036854775808,"f":1.0,)"
     R"("g":2.50,"h":1E2,"i":5e-324,"j":-1e-300,"k":0.1,"l":-7,"m":1e21,"n":1e20,"o":123456.789e3}])",
     true},
    {"duplicates", R"([{"a":1,"a":"x","b":{"c":1,"c":[2]},"b":{"d":3,"d":4}}])", true},
    {"escaped and plain keys", R"([{"\u00e9":1,"é":2,"e":3,"\u0065":4,"\uE000":6,"\u007f":8}])", true},
    {"beyond U+FFFF only", R"([{"😀":1,"\ud83d\ude01":2,"a":3}])", true},
    {"beyond U+FFFF with U+E000", R"([{"\uE000":1,"😀":2}])", false},
    {"escaped beyond U+FFFF with U+FFFF", R"([{"\uffff":1,"\ud83d\ude00":2}])", false},
    {"zero with a fraction", R"([{"a":0.0,"b":-0.0,"c":0e5,"d":0.000}])", true},
    {"zero beside an id with an exponent's look", R"([{"id":"ev_1702818405000_e124","a":0.0}])", true},
    {"zero beside an underflow", R"([{"a":0.0,"b":1e-400}])", false},
    {"negative zero", R"([{"a":-0,"b":-0}])", true},
    {"underflow", R"([{"a":1e-400}])", false},
    {"beyond 64 bits", R"([{"a":123456789012345678901234}])", false},
    {"lone surrogate", R"([{"a":"\ud800"}])", false},
    {"not JSON", R"(nope)", false},
    {"object at the top", R"({"a":1})", true},
    {"one element no object", R"([{"a":1},2])", true},
    {"empty", R"([])", true},
};

TEST(PhoneRewrite, WritesWhatTheTextPathWrites) {
    const QStringList members{QStringLiteral("a"), QStringLiteral("steps"), QStringLiteral("e")};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const QString text = QString::fromUtf8(row.text);
        const auto without = PhoneRewrite::withoutMembers(text, members);
        // This holds in both directions: a row marked false must be declined, not merely allowed
        // to be.
        EXPECT_EQ(without.has_value(), row.written);
        if (without) {
            EXPECT_EQ(without->toStdString(), qtWithout(text, members).toStdString());
        }
        // With nothing to remove, the result is a plain reprint. Whether it is given at all is not
        // asserted, only that it equals Qt's when it is.
        const auto all = PhoneRewrite::withoutMembers(text, {});
        if (all) {
            EXPECT_EQ(all->toStdString(), qtWithout(text, {}).toStdString());
        }

        const auto top = json::parse(text.toUtf8());
        const auto rows = top ? json::objectArray(*top) : std::nullopt;
        if (!rows) continue;
        std::vector<bool> keep;
        // Even positions are kept, so an array of one element stays whole and an empty array gives
        // an empty list.
        for (qsizetype i = 0; i < rows->size(); ++i)
            keep.push_back(i % 2 == 0);
        if (auto kept = PhoneRewrite::keepOnly(text, keep)) {
            EXPECT_EQ(kept->toStdString(), qtKeepOnly(text, keep).toStdString());
        } else {
            // Declining is accepted only for rows marked false; keepOnly may still write such a
            // row if its text equals Qt's.
            EXPECT_FALSE(row.written);
        }
        // One entry too many must be refused, also for the empty array, where keep now has one
        // entry and the text has no elements.
        keep.push_back(true);
        EXPECT_FALSE(PhoneRewrite::keepOnly(text, keep)); // one entry per element
    }
}

TEST(PhoneRewrite, AGeneratedThreeYearLibraryIsWrittenHere) {
    // 3 * 365 + 1 is 1096, three years with one leap day.
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const QStringList members{QStringLiteral("sleep"), QStringLiteral("steps"), QStringLiteral("nutrition"),
                              QStringLiteral("hrv")};
    for (const char* key : {"@health/summaries_v8", "@history/daily_v1", "@events/log_v1"}) {
        SCOPED_TRACE(key);
        // at() throws on a missing key, so a renamed record fails the test instead of comparing
        // two empty texts.
        const QString& text = library.at(QLatin1String(key));
        const auto without = PhoneRewrite::withoutMembers(text, members);
        // ASSERT leaves the test function on failure, which keeps the next line from reading an
        // empty optional but also skips the remaining keys.
        ASSERT_TRUE(without);
        EXPECT_EQ(*without, qtWithout(text, members));
    }
    // Qt's own compact text comes back as it was.
    for (const auto& [key, text] : library)
        if (auto same = PhoneRewrite::withoutMembers(text, {})) {
            EXPECT_EQ(*same, qtWithout(text, {})) << key.toStdString();
        }
}

} // namespace
} // namespace vitrel
