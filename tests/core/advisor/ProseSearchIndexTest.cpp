// The prose search reads a snapshot's chats and notes once for every question;
// what it finds must be what matching every text again for each question found
// (the search as it was, kept with the other context readers' old forms).

#include "advisor/ProseSearch.h"
#include "common/Json.h"
#include "common/Keywords.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "phone/PhoneData.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <numeric>

namespace vitrel {
namespace {

// Matches the last day that generated() stamps, so the log runs right up to the time the gates are
// built with.
const QDateTime kProseSearchIndexNow(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());

// Takes an array or an object; a value of another type comes out as {} because toObject() then
// gives an empty object.
QString compact(const QJsonValue& v) {
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// Many chats and a long log with every shape the search meets: possessives,
// curly apostrophes, accents, long messages, texts in "text", empty or missing
// titles, sleep titles, messages that are no text, stamps out of order or missing.
PhoneLibrary generated(int days) {
    static const char* words[] = {"knee",    "knee's", "sister\u2019s", "wedding", "ceremony", "coffee",  "espresso",
                                  "running", "studies", "hotel",       "caf\u00e9", "sauna",   "steam",   "argued",
                                  "walked",  "boxes",   "glass",       "Knees",     "visited", "the",     "2024"};
    // A fixed seed makes next() give the same numbers on each run, which the stored results depend
    // on. Adding, dropping or reordering a next() call shifts every later draw and so changes the
    // whole library.
    quint64 state = 7;
    auto next = [&state](int n) {
        // The unsigned product wraps by design. The shift keeps the upper 31 bits and the
        // remainder lies in 0 to n - 1, so next(5) gives 0 to 4; n must not be 0.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % quint64(n));
    };
    auto sentence = [&](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::fromUtf8(words[next(int(std::size(words)))]);
        // About one sentence in three is joined with commas, so that words also have to be split
        // at punctuation.
        return out.join(next(3) ? QStringLiteral(" ") : QStringLiteral(", "));
    };
    QJsonArray chats;
    for (int c = 0; c < 60; ++c) {
        QJsonArray messages;
        // n is drawn once, before the loop: a chat has 0 to 4 messages, and some have none at all.
        for (int m = 0, n = next(5); m < n; ++m) {
            QJsonObject message{{"role", m % 2 ? "assistant" : "user"}};
            const QString body = next(9) == 0 ? sentence(60) : sentence(1 + next(8));
            // Since C++17 the right side of an assignment is evaluated first, so next(15) is drawn
            // before next(6). The body was drawn above even when the number 3 takes its place,
            // which keeps the sequence independent of that choice.
            message[next(6) == 0 ? "text" : "content"] = next(15) == 0 ? QJsonValue(3) : QJsonValue(body);
            messages.append(message);
        }
        // A bare number among the messages stands for an element that is no object.
        if (next(20) == 0) messages.append(7);
        QJsonObject chat{{"messages", messages}};
        // One chat in eight gets no title key; of the others, about one in six gets a title that
        // starts with Sleep.
        if (next(8)) chat["title"] = next(6) == 0 ? QStringLiteral("Sleep and ") + sentence(1) : sentence(2);
        chats.append(chat);
    }
    static const char* kinds[][2] = {{"checkin", ""}, {"event", "caffeine"}, {"session", "sauna"},
                                     {"workout", "running"}, {"event", "sunlight"}, {"checkin", "nap"}};
    QJsonArray log;
    const QDate last(2026, 12, 14);
    for (int i = 0; i < days; ++i) {
        for (int e = 0, n = 1 + next(4); e < n; ++e) {
            const auto& kind = kinds[next(int(std::size(kinds)))];
            QJsonObject entry{{"kind", kind[0]}};
            // An empty subtype in the table means that the key is left out, not stored as an empty
            // string.
            if (*kind[1]) entry["subtype"] = kind[1];
            // The day is drawn freely from the last days days and does not follow i, so entries
            // are stored out of date order. With days at 0 the loop does not run, so next(0) is
            // not reached.
            const QDate day = last.addDays(-next(days));
            // The hour follows the entry's place in its round: e = 0 to 3 gives 06, 10, 14 and 18.
            // About one entry in thirty stays without a stamp.
            if (next(30)) entry["timestamp"] = day.toString(Qt::ISODate) + QStringLiteral("T%1:15:00Z").arg(6 + e * 4, 2, 10, QChar(u'0'));
            if (next(3) == 0) entry["notes"] = sentence(1 + next(5));
            if (next(12) == 0) entry["label"] = sentence(2);
            // The blanks around the name are deliberate input: a custom name can arrive padded.
            if (next(15) == 0) entry["customName"] = QStringLiteral("  ") + sentence(1) + QStringLiteral(" ");
            log.append(entry);
        }
    }
    return {{QStringLiteral("@chat/sessions_v1"), compact(chats)}, {QStringLiteral("@events/log_v1"), compact(log)}};
}

// A null argument leaves the settings key out altogether, which differs from storing an empty set
// of switches.
AIGate indexGateWith(const char* switches) {
    PhoneLibrary lib;
    if (switches) lib[QStringLiteral("@settings/aiEnabledCategories")] = QString::fromLatin1(switches);
    return AIGate(lib, kProseSearchIndexNow);
}

const char* const kQuestions[] = {"Did my sister visit for the wedding? knee",
                                  "my knees hurt",
                                  "coffee after the run",
                                  "any hotel studies?",
                                  "caf\u00e9 and steam",
                                  "what did I do in 2024?"};
const char* const kGates[] = {nullptr, R"({"sleep":false})", R"({"nutrition":false,"activityEnergy":false})"};

// The excerpts of every question under every gate, with and without words
// already in the context, from one snapshot's index.
std::vector<std::optional<QString>> excerptsOf(const PhoneLibrary& library) {
    std::vector<std::optional<QString>> out;
    // data has to stay alive for the whole function, since snapshot is just a reference to what it
    // points at.
    const auto data = PhoneData::make(library);
    const PhoneData& snapshot = *data;
    for (const char* question : kQuestions)
        for (const char* switches : kGates) {
            SCOPED_TRACE(std::string(question) + " / " + (switches ? switches : "all on"));
            const AIGate gate = indexGateWith(switches);
            const QString q = QString::fromUtf8(question);
            // Two results per question and gate make 6 x 3 x 2 = 36 for each library, in this
            // fixed order; a new question or gate changes the list that is compared.
            for (const QString& already : {QString(), QStringLiteral("knee coffee")})
                out.push_back(ProseSearch::excerpt(q, snapshot, gate, already));
        }
    return out;
}

TEST(ProseSearchIndex, FindsWhatMatchingEveryTextFound) {
    test::ZoneGuard zone("Europe/Warsaw");
    test::Golden golden;
    PhoneLibrary odd = generated(30);
    // Valid JSON whose one element is no chat, beside a log that is still good: the notes must be
    // found all the same.
    odd[QStringLiteral("@chat/sessions_v1")] = QStringLiteral("[1]");
    const PhoneLibrary libraries[] = {generated(90), odd,
                                      {{QStringLiteral("@events/log_v1"), QStringLiteral("not json")}},
                                      {}};
    int chatsFound = 0, notesFound = 0;
    for (const PhoneLibrary& library : libraries) {
        const auto excerpts = excerptsOf(library);
        EXPECT_TRUE(golden.check(QStringLiteral("excerpts"), excerpts));
        for (const auto& e : excerpts) {
            // An empty optional counts as 0, and e is tested before it is read.
            chatsFound += e && e->contains(QLatin1String("PHONE CHATS"));
            notesFound += e && e->contains(QLatin1String("NOTES\n"));
        }
    }
    // Guards against a comparison of nothing with nothing. Of the four libraries just the first
    // holds chats, so its 36 excerpts alone must bring this count above 20; notes can come from
    // the first two.
    EXPECT_GT(chatsFound, 20);
    EXPECT_GT(notesFound, 20);
}

TEST(ProseSearchIndex, SlowThreeGeneratedYearsFindTheirDigest) {
    test::ZoneGuard zone("Europe/Warsaw");
    test::Golden golden;
    // 1095 rounds of 1 to 4 entries give between 1095 and 4380 log entries, so the result is
    // checked by its digest.
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("excerpts"), excerptsOf(generated(3 * 365))));
}

} // namespace
} // namespace vitrel
