/*
 * Renders a question and an answer in one column, then a consent sheet, and writes each as a PNG
 * beside the test executable. The test shows a widget, waits until its window is exposed, and
 * passes it to a helper that grabs and saves it. Nothing compares the pictures: the checks cover
 * the exposure, an empty grab and the write.
 */
#include "app/chat/MessageRow.h"
#include "app/chat/PayloadSheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

using namespace vitrel;

namespace {

// The ASSERT macros need a void function, and a failure here leaves only this helper, so the test
// goes on to the next picture. An older PNG of the same name is overwritten.
void save(QWidget& w, const char* name) {
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
}

} // namespace

// Pictures of the turns and the consent sheet for a person to look at.
TEST(ChatSnapshot, TurnsAndConsentSheet) {
    QWidget column;
    column.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&column);
    layout->setSpacing(26);
    layout->setContentsMargins(32, 28, 32, 16);
    ChatTurn q;
    q.id = QUuid::createUuid();
    q.role = QStringLiteral("user");
    q.content = QStringLiteral("How did I sleep this week compared with last week?");
    ChatTurn a;
    a.id = QUuid::createUuid();
    a.role = QStringLiteral("assistant");
    a.content = QStringLiteral(
        "## This week\n\nYou slept **7 h 12 min** a night on average, *18 min* more than last week.\n\n"
        "- Deep sleep held steady\n- Bedtime moved `23:40` → `23:15`\n\nSee [the sleep "
        "guide](https://example.org/sleep).");
    PageHost host{[] { return std::optional<QUuid>(); }, [](const ChatTurn&) { return true; }, {}, {}, {}};
    layout->addWidget(new MessageRow(q, host));
    layout->addWidget(new MessageRow(a, host));
    layout->addStretch(1);
    column.resize(720, 420);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    save(column, "chat-turns.png");

    PayloadSheet sheet(
        QStringLiteral("anthropic"),
        QStringLiteral("Question: How did I sleep?\n\nDays:\n2026-03-01 sleep 7.2 h\n2026-03-02 sleep 6.9 h"),
        false, {}, {});
    sheet.resize(600, 440);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    save(sheet, "chat-consent.png");
    sheet.dismissSettled();
}
