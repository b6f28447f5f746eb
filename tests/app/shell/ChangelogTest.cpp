/*
 * Checks the release notes twice over: first as the data that Changelog::entries() hands out, then
 * as the dialog that shows them. The data tests compare the entries with lists written out by
 * hand, matched by position, so the order of releases counts as much as their text. The dialog
 * tests build a ChangelogView, show it and find its parts by object name, so those names are part
 * of what is tested. Adding a release means changing the data lists, the version pills, the
 * divider order and the positions used to pick entries.
 */
#include "support/Printers.h"

#include "app/shell/Changelog.h"
#include "app/shell/ChangelogView.h"
#include "common/AppVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

TEST(Changelog, FiveReleasesNewestFirst) {
    const QList<Changelog::Entry>& e = Changelog::entries();
    // Stops the test here on a different count, because the loop runs to e.size() and indexes both
    // lists below, which hold five items each.
    ASSERT_EQ(e.size(), 5);
    const QStringList versions{QStringLiteral("0.2.7"), QStringLiteral("0.2.6"), QStringLiteral("0.2.5"),
                               QStringLiteral("0.2.0"), QStringLiteral("0.1.0")};
    const QList<qsizetype> counts{11, 5, 13, 9, 13};
    for (qsizetype i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e.at(i).version, versions.at(i));
        EXPECT_EQ(e.at(i).id(), versions.at(i));
        EXPECT_EQ(e.at(i).changes.size(), counts.at(i)) << versions.at(i).toStdString();
        EXPECT_EQ(e.at(i).date, QStringLiteral("October 2026"));
        // Holds for old entries too: when the minimum phone version changes, all five must still
        // match it.
        EXPECT_EQ(e.at(i).requiresIos, AppVersion::minimumPhone());
        for (const QString& line : e.at(i).changes) {
            EXPECT_FALSE(line.isEmpty());
            // Catches pieces joined with a space on both sides of the seam. A seam with no space
            // passes here and shows only in the whole-line comparisons of the next test.
            EXPECT_FALSE(line.contains(QStringLiteral("  "))) << line.toStdString();
        }
    }
    EXPECT_EQ(e.first().version, AppVersion::current());
    EXPECT_EQ(e.at(0).title, QStringLiteral("Routines: short reports you want to open"));
    EXPECT_EQ(e.at(4).title, QStringLiteral("Initial beta"));
}

TEST(Changelog, LinesGivenInPiecesReadWhole) {
    const QList<Changelog::Entry>& e = Changelog::entries();
    EXPECT_EQ(
        e.at(3).changes.at(7),
        QStringLiteral("Vitrel can stay in the menu bar. Closing the window then keeps it listening, so "
                       "Auto-Send to Mac still lands. Turn it off, or open Vitrel at login, in Settings."));
    EXPECT_EQ(
        e.at(4).changes.at(5),
        QStringLiteral("A question sends only the measures it needs, for the days it asks about. A sleep "
                       "question sends sleep. \"Last 14 days\" sends those 14 days. A named month, such as "
                       "August, sends that month."));
    EXPECT_EQ(
        e.at(0).changes.at(4),
        QStringLiteral("Pick a look for each routine: calm, analytical, or playful. Good and bad always keep "
                       "the same colours, and every change has an arrow and words, such as \u201c10 min "
                       "less\u201d."));
    EXPECT_EQ(
        e.at(3).changes.at(8),
        QStringLiteral("Settings (Ctrl+,) has a default model, so Vitrel can start with Ollama or a cloud "
                       "model. Cloud keys can be added or removed there too."));
}

TEST(ChangelogView, OnlyTheNewestIsTheBetaAndDividersSitBetweenEntries) {
    ChangelogView view;
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.objectName(), QStringLiteral("changelogView"));
    EXPECT_GE(view.minimumWidth(), 520);
    EXPECT_GE(view.minimumHeight(), 460);
    const QList<QLabel*> betas = view.findChildren<QLabel*>(QStringLiteral("beta"));
    ASSERT_EQ(betas.size(), 1);
    EXPECT_EQ(betas.first()->text(), QStringLiteral("BETA"));
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("entry-0.2.7"))->isAncestorOf(betas.first()));
    QStringList pills;
    for (QLabel* l : view.findChildren<QLabel*>(QStringLiteral("version")))
        pills.append(l->text());
    EXPECT_EQ(pills,
              (QStringList{QStringLiteral("v0.2.7"), QStringLiteral("v0.2.6"), QStringLiteral("v0.2.5"),
                           QStringLiteral("v0.2.0"), QStringLiteral("v0.1.0")}));

    // Five entries, four dividers, then the footer.
    QWidget* content = view.findChild<QWidget*>(QStringLiteral("changelogContent"));
    ASSERT_TRUE(content);
    QStringList order;
    // Walks direct children in the order the parent holds them, not by position on screen. Names
    // lose their six-character prefix, so entry-0.2.7 becomes 0.2.7, and children with other names
    // are skipped.
    for (QObject* child : content->children()) {
        if (child->objectName() == QLatin1String("divider"))
            order.append(QStringLiteral("|"));
        else if (child->objectName().startsWith(QLatin1String("entry-")))
            order.append(child->objectName().mid(6));
        else if (child->objectName() == QLatin1String("footer"))
            order.append(QStringLiteral("footer"));
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("0.2.7 | 0.2.6 | 0.2.5 | 0.2.0 | 0.1.0 footer"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("footer"))->text(),
              QStringLiteral("Experimental beta · More updates coming soon"));
}

TEST(ChangelogView, DoneAndReturnCloseIt) {
    {
        ChangelogView view;
        view.show();
        auto* done = view.findChild<QPushButton*>(QStringLiteral("done"));
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->isDefault());
        done->click();
        EXPECT_FALSE(view.isVisible());
    }
    ChangelogView view;
    view.show();
    // The key goes to the dialog itself, which passes Return on to its default button. The result
    // is checked as well because a rejected dialog would also be hidden.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
}

TEST(ChangelogView, RendersAtItsMinimumSizeWithTheHeaderFixed) {
    ChangelogView view;
    view.resize(520, 460);
    view.show();
    QCoreApplication::processEvents();
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("changelogScroll"));
    ASSERT_TRUE(scroll);
    // The content must overflow, or the scroll bar's maximum would be 0 and both pictures would
    // show the same place.
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    const QDir dir(QCoreApplication::applicationDirPath());
    // Fails only if the picture can't be written beside the test program; its look is not compared
    // with anything.
    EXPECT_TRUE(view.grab().save(dir.filePath(QStringLiteral("whats-new.png"))));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(view.grab().save(dir.filePath(QStringLiteral("whats-new-end.png"))));
}

} // namespace
} // namespace vitrel
