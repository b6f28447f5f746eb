#pragma once
// The questions the context differential tests ask of every library: each road
// (plain, measures, Lab range), each pack, the questions that pull the memory,
// the earlier chats, the prose excerpt and the activity log's focuses.

#include "ContextFixture.h"
#include "advisor/ContextSelector.h"

#include "../../../bench/BenchLibrary.h"

#include <vector>

namespace vitrel::test::context {

struct NamedLibrary {
    const char* name;
    PhoneLibrary library;
};

inline std::vector<NamedLibrary> fixtureLibraries() {
    return {{"fixture", library()},
            {"fixture, sleep off", libraryWith(R"({"sleep":false})")},
            {"fixture, activity and nutrition off, medications on",
             libraryWith(R"({"activityEnergy":false,"nutrition":false,"medications":true})")},
            {"fixture, environment and heart off", libraryWith(R"({"environment":false,"heartVitals":false})")},
            {"empty", {}}};
}

// A generated library of `days` days, and the same with sleep off.
inline std::vector<NamedLibrary> generatedLibraries(int days = 90) {
    PhoneLibrary all = bench::realisticLibrary(days);
    PhoneLibrary sleepOff = all;
    sleepOff[QStringLiteral("@settings/aiEnabledCategories")] = QStringLiteral(R"({"sleep":false,"medications":true})");
    return {{"generated", std::move(all)}, {"generated, sleep off", std::move(sleepOff)}};
}

inline const std::vector<const char*>& questions() {
    static const std::vector<const char*> all{
        "hello",
        "How did I sleep this week?",
        "What did we discuss last time about my knee?",
        "Did I mention the knee after the wedding?",
        "How is my running going this month?",
        "coffee and sauna this week",
        "Did my supplements and medication help?",
        "Why is my HRV low? Explain the trend",
        "Explain my vo2max trend",
        "How was my recovery and strain over the last 30 days?",
        "What did I eat, any meals with enough protein?",
        "allergies this spring, and my alarm",
        "how were my mood check-ins and soreness",
        "you said last time I should nap more",
        "Tell me about my goals and the bio age",
    };
    return all;
}

inline ContextSelector::Request request(const char* question, ContextPack pack, bool ranged,
                                        std::optional<qint64> maxChars) {
    ContextSelector::Request r;
    r.question = QString::fromUtf8(question);
    r.pack = pack;
    r.now = kNow;
    r.maxChars = maxChars;
    if (ranged) {
        r.span = QuestionRouter::Span{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")};
        r.receipt = QStringLiteral("LAB TEST: evening sauna, 2026-11-01 \u2013 2026-11-30");
    }
    return r;
}

// Every combination for the fixtures; the generated library, being large, is
// asked each question once, with the pack, road and budget varying across them.
inline std::vector<ContextSelector::Request> requests(bool all) {
    std::vector<ContextSelector::Request> out;
    for (size_t i = 0; i < questions().size(); ++i) {
        const char* q = questions()[i];
        if (!all) {
            out.push_back(request(q, i % 2 ? ContextPack::Compact : ContextPack::Window, i % 5 == 4,
                                  i % 3 == 2 ? std::optional<qint64>(6000) : std::nullopt));
            continue;
        }
        for (ContextPack pack : {ContextPack::Window, ContextPack::Compact})
            for (bool ranged : {false, true})
                out.push_back(request(q, pack, ranged, ranged ? std::nullopt : std::optional<qint64>(4000)));
        out.push_back(request(q, ContextPack::Window, false, std::nullopt));
    }
    return out;
}

} // namespace vitrel::test::context
