/*
 * Checks the text and picture behind the tray item without a controller or a model. Facts, locale
 * and current time are passed in as plain values, and the time tests also pin the time zone, so
 * the expected strings do not depend on the machine. The icon is drawn into images and judged by
 * sampled pixels, with a sheet saved for viewing by eye.
 */
#include "support/Printers.h"
#include "support/TestSupport.h"

#include "app/kit/format/SyncTime.h"
#include "app/shell/MenuBarMenu.h"
#include "app/shell/TrayIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// The default severity is info, which matters only for "sentinel" in these cases: sleep and
// recovery findings show at info, a sentinel does not.
Finding finding(const char* id, const char* text, Finding::Severity severity = Finding::Severity::info) {
    Finding f;
    f.id = QString::fromLatin1(id);
    f.text = QString::fromUtf8(text);
    f.severity = severity;
    return f;
}

// The flag picks the unit in the line: "pushes" when true, "steps" when false.
AdvisorCorpus::Movement movement(const char* date, qint64 count, bool pushes) {
    return AdvisorCorpus::Movement{QString::fromLatin1(date), count, pushes};
}

// Zero is a real balance and is shown; only an absent one gives an empty title.
TEST(MenuBarMenu, TitleIsASpaceAndTheBalanceOrNothing) {
    EXPECT_EQ(MenuBarMenu::title(72), QStringLiteral(" 72"));
    EXPECT_EQ(MenuBarMenu::title(0), QStringLiteral(" 0"));
    EXPECT_EQ(MenuBarMenu::title(-3), QStringLiteral(" -3"));
    EXPECT_EQ(MenuBarMenu::title(std::nullopt), QString());
}

TEST(MenuBarMenu, LinesFromTheBoard) {
    using S = Finding::Severity;
    struct Case {
        const char* name;
        // Filled by position in the cases below: balance, usual, findings, movement, then two left
        // empty. A field inserted among them would shift the values.
        MenuBarFacts facts;
        QStringList lines;
    };
    // Output order is fixed and does not follow the findings: the long case passes sentinel,
    // recovery, night and gets sleep, recovery, steps, body signals. The first finding of an id is
    // chosen before its severity is looked at. In the last case the info sentinel "a" is chosen
    // and then dropped, and the watch "b" behind it does not step in.
    const Case cases[] = {
        {"nothing yet", {}, {QStringLiteral("Nothing from the iPhone yet")}},
        {"balance and usual", {72, 65, {}, {}, {}, {}}, {QStringLiteral("Balance 72 · usual 65")}},
        {"balance alone", {72, std::nullopt, {}, {}, {}, {}}, {QStringLiteral("Balance 72")}},
        {"steps",
         {std::nullopt, std::nullopt, {}, movement("2026-03-05", 12345, false), {}, {}},
         {QStringLiteral("Nothing from the iPhone yet"), QStringLiteral("12,345 steps · 5 Mar")}},
        {"pushes",
         {std::nullopt, std::nullopt, {}, movement("2026-03-05", 800, true), {}, {}},
         {QStringLiteral("Nothing from the iPhone yet"), QStringLiteral("800 pushes · 5 Mar")}},
        {"every line in order, first finding of each id",
         {60,
          61,
          {finding("sentinel", "Temperature up", S::notice), finding("recovery", "78, usual 70"),
           finding("night", "7h 10m, need 7h 30m"), finding("night", "second night"),
           finding("recovery", "second recovery")},
          movement("2026-03-05", 5000, false),
          {},
          {}},
         {QStringLiteral("Balance 60 · usual 61"), QStringLiteral("Sleep: 7h 10m, need 7h 30m"),
          QStringLiteral("Recovery 78, usual 70"), QStringLiteral("5,000 steps · 5 Mar"),
          QStringLiteral("Body signals: Temperature up")}},
        {"sentinel of info stays out",
         {1, std::nullopt, {finding("sentinel", "All normal", S::info)}, {}, {}, {}},
         {QStringLiteral("Balance 1")}},
        {"sentinel watch shows",
         {1, std::nullopt, {finding("sentinel", "Check", S::watch)}, {}, {}, {}},
         {QStringLiteral("Balance 1"), QStringLiteral("Body signals: Check")}},
        {"only the first sentinel counts",
         {1,
          std::nullopt,
          {finding("sentinel", "a", S::info), finding("sentinel", "b", S::watch)},
          {},
          {},
          {}},
         {QStringLiteral("Balance 1")}},
    };
    // Pinned because the thousands separator depends on it: 12345 reads "12,345" here but "12.345"
    // in German.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarMenu::lines(c.facts, english), c.lines) << c.name;
}

TEST(MenuBarMenu, WhenAndTheSyncLine) {
    test::ZoneGuard zone("UTC");
    // An instant on this day is shown as a time alone, one on another day with its date. With an
    // offset, 09:05 at -05:00 is 14:05 in UTC.
    const QDateTime now = QDateTime(QDate(2026, 3, 7), QTime(18, 0), Qt::UTC);
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-05T14:05:00Z"), now),
              QStringLiteral("5 Mar 14:05"));
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-07T14:05:09.250Z"), now), QStringLiteral("14:05"));
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-07T09:05:00-05:00"), now), QStringLiteral("14:05"));
    // Text that is not a full timestamp comes back unchanged, and that includes a date without a
    // time.
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("yesterday"), now), QStringLiteral("yesterday"));
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-05"), now), QStringLiteral("2026-03-05"));

    // An empty sync time drops the "Last sync" part together with its separator.
    EXPECT_EQ(MenuBarMenu::syncLine(QString(), QStringLiteral("Listening"), now),
              QStringLiteral("Listening"));
    EXPECT_EQ(MenuBarMenu::syncLine(QStringLiteral("2026-03-05T14:05:00Z"), QStringLiteral("Listening"), now),
              QStringLiteral("Last sync 5 Mar 14:05 · Listening"));
    EXPECT_EQ(MenuBarMenu::syncLine(QStringLiteral("garbled"), QStringLiteral("Paired"), now),
              QStringLiteral("Last sync garbled · Paired"));
}

// Whether the date is shown depends on the local day, not the UTC one. Berlin is one hour ahead in
// early March, so 22:30 UTC is 23:30 on the 6th and keeps its date, while an hour later is 00:30
// on the 7th, the same day as now.
TEST(MenuBarMenu, WhenReadsTheInstantInLocalTime) {
    test::ZoneGuard zone("Europe/Berlin");
    const QDateTime now = QDateTime(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);
    // 23:30 UTC on the 6th is already the 7th in Berlin.
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-06T23:30:00Z"), now), QStringLiteral("00:30"));
    EXPECT_EQ(kit::SyncTime::when(QStringLiteral("2026-03-06T22:30:00Z"), now),
              QStringLiteral("6 Mar 23:30"));
}

TEST(TrayIcon, DrawsTheBalanceIntoTheOctagon) {
    const QImage with = TrayIcon::draw(72, 64).toImage();
    const QImage without = TrayIcon::draw(std::nullopt, 64).toImage();
    const QImage wide = TrayIcon::draw(100, 22).toImage();
    ASSERT_EQ(with.size(), QSize(64, 64));
    // Corners stay clear; the middle is filled (and the number is white there).
    EXPECT_EQ(qAlpha(with.pixel(0, 0)), 0);
    // Sampled near the left edge at half height; the threshold leaves room for a fill that is not
    // fully opaque.
    EXPECT_GT(qAlpha(with.pixel(10, 32)), 200);
    // Counts bright, nearly opaque pixels over the whole image instead of testing fixed spots,
    // since the digits' exact shape depends on the font.
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (QColor(with.pixel(x, y)).lightness() > 240 && qAlpha(with.pixel(x, y)) > 200) ++white;
    EXPECT_GT(white, 40);
    // Without a balance the middle is empty: only the outline.
    EXPECT_EQ(qAlpha(without.pixel(32, 32)), 0);
    EXPECT_FALSE(TrayIcon::icon(72).availableSizes().isEmpty());

    const QDir dir(QCoreApplication::applicationDirPath());
    // Three cells of 72 pixels, each holding a 64 pixel icon with a margin of 4, which puts them
    // at x = 4, 76 and 148.
    QImage sheet(3 * 72, 72, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be filled before the partly transparent
    // icons are drawn over it.
    sheet.fill(QColor(40, 40, 40));
    {
        // The inner scope ends the painter before the sheet is saved.
        QPainter p(&sheet);
        p.drawImage(4, 4, with);
        p.drawImage(76, 4, without);
        p.drawImage(148, 4, wide.scaled(64, 64));
    }
    // Lands beside the test program, so that folder has to be writable for the test to pass.
    EXPECT_TRUE(sheet.save(dir.filePath(QStringLiteral("tray-icon.png"))));
}

} // namespace
} // namespace vitrel
