/*
 * Checks the text that opens an advisor prompt: which rung a model kind gets, how an age is
 * worded, the date line, and the system texts built from both. Times are fixed values passed in as
 * now, so the expected sentences do not depend on the clock. The tests that build local times set
 * a zone first, because the date line prints local hours. The system texts are checked last: the
 * minimal one in full, the two longer ones by line count and selected lines, so adding or removing
 * a line there shifts the indexes.
 */
#include "advisor/AdvisorPrompts.h"

#include "support/TestSupport.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

namespace P = AdvisorPrompts;

// The result is in the process's local zone, so the zone has to be set before this is called. The
// same arguments name a different instant under another zone.
QDateTime localTime(int y, int m, int d, int h, int min, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

TEST(AdvisorPrompts, RungsByKindAndAttempt) {
    EXPECT_EQ(P::rung(AdvisorModelKind::gemini(), false), P::Rung::Cloud);
    EXPECT_EQ(P::rung(AdvisorModelKind::anthropic(), false), P::Rung::Cloud);
    EXPECT_EQ(P::rung(AdvisorModelKind::openai(), false), P::Rung::Cloud);
    EXPECT_EQ(P::rung(AdvisorModelKind::apple(), false), P::Rung::Guarded);
    EXPECT_EQ(P::rung(AdvisorModelKind::ollama(QStringLiteral("m")), false), P::Rung::Guarded);
    // A true second argument overrides the kind: Gemini, which got Cloud above, and Apple, which
    // got Guarded, both drop to Minimal. An Ollama kind with an empty model name is accepted too.
    for (const AdvisorModelKind& k :
         {AdvisorModelKind::apple(), AdvisorModelKind::gemini(), AdvisorModelKind::ollama(QString())})
        EXPECT_EQ(P::rung(k, true), P::Rung::Minimal);
    // Each rung must survive the trip to its raw string and back, so a new entry in kAllRungs
    // needs a raw value that parses to the same rung.
    for (P::Rung r : P::kAllRungs)
        EXPECT_EQ(P::rungFromRawValue(P::rawValue(r)), r);
    EXPECT_EQ(P::rawValue(P::Rung::Guarded), QStringLiteral("guarded"));
    // Raw values are matched by case. The stored form is lower case, so a capitalised name gives
    // no rung instead of a near match.
    EXPECT_FALSE(P::rungFromRawValue(QStringLiteral("Cloud")).has_value());
}

TEST(AdvisorPrompts, AgoTexts) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    struct Case {
        qint64 seconds;
        const char* text;
    };
    // The pairs sit on both sides of each threshold. Minutes are cut down, so 150 s is 2 minutes
    // and 3599 s is 59, while hours round to the nearest: 5399 s is 1 hour but 5400 s, an hour and
    // a half, is 2. At 47 h 30 min the rounded value reaches 48 hours and the wording changes to 2
    // days. Days have no larger unit above them, hence 400 days.
    const std::vector<Case> cases{
        {-30, "just now"},
        {0, "just now"},
        {89, "just now"},
        {90, "1 minute ago"},
        {150, "2 minutes ago"},
        {3599, "59 minutes ago"},
        {3600, "1 hour ago"},
        {5399, "1 hour ago"},
        {5400, "2 hours ago"},
        {47 * 3600 + 29 * 60, "47 hours ago"},
        {47 * 3600 + 30 * 60, "2 days ago"},
        {10 * 86400, "10 days ago"},
        {400 * 86400, "400 days ago"},
    };
    // The age is subtracted from now, so the entry of -30 becomes a moment 30 s in the future,
    // which must still read as just now.
    for (const Case& c : cases)
        EXPECT_EQ(P::ago(now.addSecs(-c.seconds), now), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(AdvisorPrompts, DateLineInBritishEnglishWhateverTheLocale) {
    test::ZoneGuard zone("Europe/Warsaw");
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault replaces it. The checks below use EXPECT, which does not leave the test on
    // failure, so the line that restores it is still reached.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QDateTime now = localTime(2026, 12, 12, 18, 5);
    EXPECT_EQ(P::dateLine(now, std::nullopt), QStringLiteral("Today is Saturday, 12 December 2026, 18:05."));
    // Three hours is 10800 s, well past the one-hour threshold, so the second sentence uses the
    // hour wording of ago.
    EXPECT_EQ(P::dateLine(now, now.addSecs(-3 * 3600)),
              QStringLiteral(
                  "Today is Saturday, 12 December 2026, 18:05. The data was sent from the iPhone 3 hours "
                  "ago."));
    // The day has no leading zero but the hour does: 8 September, 07:41.
    EXPECT_EQ(P::dateLine(localTime(2026, 9, 8, 7, 41), std::nullopt),
              QStringLiteral("Today is Tuesday, 8 September 2026, 07:41."));
    QLocale::setDefault(previous);
}

TEST(AdvisorPrompts, SystemTextsJoinTheDateLineAndTheRung) {
    test::ZoneGuard zone("UTC");
    const QDateTime now = localTime(2026, 3, 5, 9, 0);
    const QString line = QStringLiteral("Today is Thursday, 5 March 2026, 09:00.");

    // The minimal text follows the date line after one space, on the same line. The cloud and
    // guarded texts start after a blank line instead.
    const QString minimal = P::system(P::Rung::Minimal, now, std::nullopt);
    EXPECT_EQ(
        minimal,
        line +
            QStringLiteral(
                " You are Vitrel, a concise health advisor on this Mac. Answer from the data below, citing "
                "specific numbers and naming each metric. Say plainly when the data is not enough. Earlier "
                "answers in this chat may have used different days. When the health data here disagrees "
                "with an earlier answer, the health data is right. Never suggest starting, stopping, "
                "changing, splitting or re-timing a dose. You cannot create or activate commitments. No "
                "medical disclaimers. Do not draw charts, tables, or code. The app makes a page when the "
                "user asks for one."));

    const QString cloud = P::system(P::Rung::Cloud, now, std::nullopt);
    ASSERT_TRUE(cloud.startsWith(
        line + QStringLiteral("\n\nYou are Vitrel, a personal health advisor on this Mac.")));
    // Skipping the date line and two newlines makes index 0 the opening sentence of the rung's own
    // text. The count is asserted before any at() call, since QStringList::at must not be given an
    // index out of range.
    const QStringList cloudLines = cloud.mid(line.size() + 2).split(u'\n');
    ASSERT_EQ(cloudLines.size(), 22);
    EXPECT_EQ(cloudLines.at(1), QString());
    EXPECT_EQ(cloudLines.at(2), QStringLiteral("Rules:"));
    EXPECT_EQ(cloudLines.at(5),
              QStringLiteral("- Distinguish \"no data\" from \"data shows normal or zero\"."));
    EXPECT_EQ(
        cloudLines.at(8),
        QStringLiteral(
            "- Fields marked (derived) are calculated, not directly measured. Body temperature marked "
            "(wrist) is skin temperature: a normal baseline is about 35\u201336.5\u00B0C, not 37\u00B0C."));
    EXPECT_EQ(
        cloudLines.at(11),
        QStringLiteral("- This is an ongoing conversation. Use the earlier turns when they are included. "
                       "Earlier answers in this chat may have used different days. When the health data here "
                       "disagrees with an earlier answer, the health data is right."));
    EXPECT_EQ(cloudLines.at(16),
              QStringLiteral("- Do not draw charts, tables, or code. The app makes a page when the "
                             "user asks for one."));
    EXPECT_EQ(cloudLines.at(17), QString());
    EXPECT_EQ(cloudLines.at(18),
              QStringLiteral("Sleep targets: REM about 20\u201325%, deep about 13\u201323%, awake "
                             "after sleep onset under 5%."));
    EXPECT_TRUE(
        cloudLines.at(21).startsWith(QStringLiteral("Recovery score (0\u2013100, computed on the phone)")));
    EXPECT_TRUE(cloudLines.at(21).endsWith(QStringLiteral("It locks later in the day.")));

    const QString guarded = P::system(P::Rung::Guarded, now, std::nullopt);
    const QStringList guardedLines = guarded.mid(line.size() + 2).split(u'\n');
    ASSERT_TRUE(guarded.startsWith(line + QStringLiteral("\n\n")));
    ASSERT_EQ(guardedLines.size(), 18);
    EXPECT_EQ(guardedLines.at(2), QStringLiteral("HOW TO ANSWER"));
    EXPECT_EQ(guardedLines.at(10), QStringLiteral("RULES"));
    // The guarded rung carries the same dose rule as the minimal one and adds what to do when no
    // doses are listed.
    EXPECT_EQ(guardedLines.at(14),
              QStringLiteral("- Never suggest starting, stopping, changing, splitting or re-timing "
                             "a dose. If none are listed, do not ask and do not speculate."));
    EXPECT_EQ(guardedLines.at(17),
              QStringLiteral("- Do not draw charts, tables, or code. The app makes a page when the "
                             "user asks for one."));
}

} // namespace
} // namespace vitrel
