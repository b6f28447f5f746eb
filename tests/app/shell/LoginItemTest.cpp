/*
 * Switches start-at-login on and off against a real folder and checks the desktop entry that
 * results. The fixture redirects XDG_CONFIG_HOME, the root under which LoginItem puts its
 * autostart entry, so the tests can write, damage and block that entry freely. State lives in the
 * file: set() writes or removes it, and isEnabled() is then expected to agree with what the file
 * says, even when something else wrote it. The last two tests check how the folder and the Exec
 * value are derived.
 */
#include "support/Printers.h"
#include "support/TestSupport.h"

#include "app/shell/LoginItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class ConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Kept apart from the value because qgetenv() returns an empty array both for an unset
        // variable and for one set to nothing.
        m_had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override {
        if (m_had)
            qputenv("XDG_CONFIG_HOME", m_previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return m_dir.path(); }

private:
    // Deletes the folder when the fixture is destroyed. GoogleTest builds a new fixture for each
    // test, so no entry carries over.
    QTemporaryDir m_dir;
    bool m_had = false;
    QByteArray m_previous;
};

TEST_F(ConfigHome, OnWritesTheAutostartEntryAndOffRemovesIt) {
    EXPECT_EQ(LoginItem::entryPath(), path() + QStringLiteral("/autostart/vitrel-advisor.desktop"));
    EXPECT_FALSE(LoginItem::isEnabled());

    LoginItem::set(true);
    ASSERT_TRUE(QFile::exists(LoginItem::entryPath()));
    EXPECT_TRUE(LoginItem::isEnabled());
    const QString text = QString::fromUtf8(test::readAll(LoginItem::entryPath()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    // The leading newline ties the key to the start of a line, so a longer key that merely ends in
    // "Type" would not match.
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") +
                              LoginItem::execArgument(QCoreApplication::applicationFilePath()) +
                              QLatin1Char('\n')));

    // Turning it on again replaces the entry in place.
    LoginItem::set(true);
    EXPECT_TRUE(LoginItem::isEnabled());

    LoginItem::set(false);
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
    EXPECT_FALSE(LoginItem::isEnabled());
    LoginItem::set(false); // nothing to remove: no harm
    EXPECT_FALSE(LoginItem::isEnabled());
}

// A full disk never leaves a short entry in place of the one there was.
TEST_F(ConfigHome, AnEntryThatCannotBeWrittenWholeLeavesThePreviousOne) {
    LoginItem::set(true);
    const QByteArray previous = test::readAll(LoginItem::entryPath());
    // An older entry the desktop had switched off stays exactly as it was.
    const QByteArray off = previous + "Hidden=true\n";
    // The extra line also makes the bytes differ from what set(true) would write, so a replaced
    // entry cannot pass for the old one.
    ASSERT_TRUE(test::writeAll(LoginItem::entryPath(), off));
    // Counted in UTF-8 bytes, as the file size limit is. Size - 1 cuts off just the last byte,
    // while 16 stops right after "[Desktop Entry]" and its newline.
    const qint64 size = LoginItem::entryText(QCoreApplication::applicationFilePath()).toUtf8().size();
    for (const qint64 limit : {qint64(0), qint64(1), qint64(16), size - 1}) {
        SCOPED_TRACE(limit);
        const std::optional<bool> finished = test::underFileSizeLimit(limit, [] {
            LoginItem::set(true);
            return true;
        });
        ASSERT_TRUE(finished.has_value());
        EXPECT_EQ(test::readAll(LoginItem::entryPath()), off);
        // Exactly one name may remain, so a partly written temporary file left behind fails too.
        EXPECT_EQ(test::filesIn(path() + QStringLiteral("/autostart")),
                  QStringList{QStringLiteral("vitrel-advisor.desktop")});
    }
}

TEST_F(ConfigHome, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    LoginItem::set(true);
    // The two keys have opposite senses, and either one alone is enough to turn the entry off.
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        ASSERT_TRUE(test::writeAll(LoginItem::entryPath(),
                                   QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") + line + "\n"));
        EXPECT_FALSE(LoginItem::isEnabled()) << line;
    }
    // A key of another group does not count.
    ASSERT_TRUE(
        test::writeAll(LoginItem::entryPath(),
                       "[Desktop Entry]\nType=Application\nExec=x\n[Desktop Action a]\nHidden=true\n"));
    EXPECT_TRUE(LoginItem::isEnabled());
}

TEST_F(ConfigHome, AFolderThatCannotBeMadeLeavesItOff) {
    // A file where the autostart folder should be.
    ASSERT_TRUE(test::writeAll(path() + QStringLiteral("/autostart"), "not a folder"));
    // The failure shows up only in isEnabled(), which must still read false afterwards.
    LoginItem::set(true);
    EXPECT_FALSE(LoginItem::isEnabled());
}

// Runs without the fixture, so it restores the variable itself. EXPECT rather than ASSERT lets a
// failed check still reach that restore.
TEST(LoginItemPaths, ARelativeConfigHomeIsIgnored) {
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_TRUE(LoginItem::autostartFolder().endsWith(QStringLiteral("/.config/autostart")))
        << LoginItem::autostartFolder().toStdString();
    if (had)
        qputenv("XDG_CONFIG_HOME", previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

// Traced for a path holding a"b: quoting gives a\"b, then doubling gives a\\"b in the file. One
// backslash becomes two and then four. A percent sign is doubled because Exec reads a single one
// as a field code. A line break ends as \n with one backslash, so it must not go through the
// doubling.
TEST(LoginItemPaths, TheProgramPathIsQuotedForTheExecKey) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // As stored in the file: quoting first, then every backslash doubled for
    // the string escapes.
    const Case cases[] = {
        {"/usr/bin/VitrelAdvisor", "\"/usr/bin/VitrelAdvisor\""},
        {"/opt/My Apps/Vitrel", "\"/opt/My Apps/Vitrel\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
        {"/opt/$HOME`x`", "\"/opt/\\\\$HOME\\\\`x\\\\`\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        {"/opt/100%/v", "\"/opt/100%%/v\""},
        {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginItem::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

} // namespace
} // namespace vitrel
