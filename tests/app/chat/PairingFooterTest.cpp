/*
 * Checks a footer widget that shows a pairing code, a status line and two links. The first three
 * tests call static text helpers directly and pass in the time, texts and widths, so they need no
 * listener. The fixture then builds in-memory settings and a SessionListener over a temporary
 * folder, and its tests put a real footer on top of that listener. Child widgets are looked up by
 * object name, so renaming one in the footer breaks the lookup here.
 */
#include "app/chat/PairingFooter.h"
#include "app/kit/format/SyncTime.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "common/Settings.h"
#include "link/SessionListener.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vitrel;

namespace {

struct TextCase {
    const char* input;
    const char* shown;
};

} // namespace

TEST(PairingFooterText, GroupsOnlySixCharacterCodes) {
    // Six characters split into two groups of three; five, none and seven come back unchanged.
    const TextCase cases[] = {{"123456", "123 456"}, {"12345", "12345"}, {"", ""}, {"1234567", "1234567"}};
    for (const auto& c : cases)
        EXPECT_EQ(PairingFooter::groupedCode(QString::fromUtf8(c.input)), QString::fromUtf8(c.shown))
            << c.input;
}

TEST(PairingFooterText, StatusIsTheErrorAloneElseStatusAndLastSync) {
    // The sync time goes in as UTC while now is local, so the expected HH:mm only comes out if the
    // helper converts back to local time. One instant serves for both, which keeps the sync on the
    // same day as now.
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.toUTC().toString(Qt::ISODate);
    const QString todayTime = kit::SyncTime::when(today, now);
    EXPECT_EQ(todayTime, now.toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(PairingFooter::status(QStringLiteral("Paired"), QString(), today, now),
              QStringLiteral("Paired \u00B7 Last sync ") + todayTime);
    EXPECT_EQ(PairingFooter::status(QStringLiteral("Paired"), QStringLiteral("Disk full"), today, now),
              QStringLiteral("Disk full"));
    EXPECT_EQ(PairingFooter::status(QStringLiteral("Waiting for iPhone"), QString(), QString(), now),
              QStringLiteral("Waiting for iPhone"));
    // A sync time that cannot be read as a date is shown as it stands rather than dropped.
    EXPECT_EQ(
        PairingFooter::status(QStringLiteral("Paired"), QString(), QStringLiteral("yesterday-ish"), now),
        QStringLiteral("Paired \u00B7 Last sync yesterday-ish"));
    // A sync on another day gets its date as well: 09:30 local goes in as UTC with milliseconds
    // and comes back as "3 Mar 09:30".
    const QDateTime march(QDate(2026, 3, 3), QTime(9, 30));
    EXPECT_EQ(kit::SyncTime::when(march.toUTC().toString(Qt::ISODateWithMs), now),
              QStringLiteral("3 Mar 09:30"));
}

TEST(PairingFooterText, LongStatusIsCutAfterTwoLines) {
    // Eighty words come to 399 characters, far more than two lines of 150 pixels hold at this font
    // size, so the text has to be cut. One line break means two lines.
    QFont font;
    font.setPixelSize(10);
    const QString longText = QString(QStringLiteral("word ")).repeated(80).trimmed();
    const QString shown = kit::ClampedLabel::clamp(longText, font, 150, 2);
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(kit::ClampedLabel::clamp(QStringLiteral("Paired"), font, 150, 2), QStringLiteral("Paired"));
}

class FooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = Settings::inMemory();
        SessionListener::Environment env;
        env.settings = settings.get();
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.clock = systemClock();
        listener = std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path(), systemClock()), env);
    }

    // Members are destroyed in reverse order: the listener goes first, then the settings it was
    // given as a raw pointer, then the folder it was set up on. Keep this order when adding
    // members.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionListener> listener;
};

TEST_F(FooterTest, ShowsTheGroupedCodeAndFollowsTheListener) {
    PairingFooter footer(*listener, systemClock());
    footer.resize(240, 160);
    footer.show();
    auto* code = footer.findChild<QLabel*>(QStringLiteral("pairingCode"));
    auto* status = footer.findChild<kit::ClampedLabel*>(QStringLiteral("pairingStatus"));
    ASSERT_TRUE(code && status);
    const QString before = listener->pairingCode();
    ASSERT_EQ(before.size(), 6);
    EXPECT_EQ(code->text(), before.left(3) + QLatin1Char(' ') + before.right(3));
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);

    listener->start();
    EXPECT_EQ(status->fullText(), listener->statusLine());
    EXPECT_FALSE(status->property("warning").toBool());

    // New code acts at once, without asking.
    auto* newCode = footer.findChild<QToolButton*>(QStringLiteral("newCode"));
    ASSERT_TRUE(newCode);
    // A fresh code may by chance equal the old one, so up to five clicks are allowed; the loop
    // stops as soon as the code differs.
    for (int i = 0; i < 5 && listener->pairingCode() == before; ++i)
        newCode->click();
    EXPECT_NE(listener->pairingCode(), before);
    EXPECT_EQ(code->text(), PairingFooter::groupedCode(listener->pairingCode()));
}

TEST_F(FooterTest, LinksRaiseTheirFlags) {
    PairingFooter footer(*listener, systemClock());
    int whatsNew = 0;
    int feedback = 0;
    footer.setOnWhatsNew([&] { ++whatsNew; });
    footer.setOnFeedback([&] { ++feedback; });
    footer.show();
    auto* version = footer.findChild<QAbstractButton*>(QStringLiteral("versionLink"));
    auto* share = footer.findChild<QToolButton*>(QStringLiteral("shareFeedback"));
    ASSERT_TRUE(version && share);
    EXPECT_EQ(version->toolTip(), QStringLiteral("What's New"));
    EXPECT_EQ(share->toolTip(), QStringLiteral("Send an anonymous note"));
    EXPECT_EQ(footer.findChild<QLabel*>(QStringLiteral("phoneRequirement"))->text(),
              QStringLiteral("Needs Vitrel 2.11.21 or later on iPhone."));
    QTest::mouseClick(version, Qt::LeftButton);
    share->click();
    EXPECT_EQ(whatsNew, 1);
    EXPECT_EQ(feedback, 1);
}
