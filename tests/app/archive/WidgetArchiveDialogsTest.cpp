/*
 * Checks the alert and the two file panels by answering each one from inside its own modal run. A
 * test queues an answer with whenShown, then makes the dialog call, which blocks; the answer runs
 * meanwhile, copies what it needs into locals of the test and closes the dialog, and the returned
 * value is checked afterwards. Queueing must therefore come before the call. HOME and the
 * application palette are shared by the whole process, so the tests that change them put them
 * back.
 */
#include "app/archive/WidgetArchiveDialogs.h"

#include "app/Palettes.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace vitrel {
namespace {

// Runs `answer` on the first modal dialog once it is up.
void whenShown(std::function<void(QWidget*)> answer) {
    // A zero timer fires only once an event loop runs, and here that is the loop of the dialog
    // opened next. The function is moved into the timer because whenShown returns before it is
    // called; what it captures by reference must live until then. Each answer has to close its
    // dialog, or the call under test does not return.
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
}

// Compares labels without their mnemonic marker, so "&Cancel" is found as "Cancel". text() returns
// a copy, so the button keeps its marker. Gives null when no label matches.
QAbstractButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
}

TEST(WidgetArchiveDialogs, ForgetIsConfirmedOnlyByItsDestructiveButton) {
    WidgetArchiveDialogs dialogs;
    struct Case {
        const char* what;
        std::function<void(QMessageBox*)> act;
        bool confirmed;
    };
    // Both ways of backing out must give false: the Cancel button, and reject() with no button
    // clicked.
    const Case cases[] = {
        {"Forget Everything",
         [](QMessageBox* box) { button(box, QStringLiteral("Forget Everything"))->click(); }, true},
        {"Cancel", [](QMessageBox* box) { button(box, QStringLiteral("Cancel"))->click(); }, false},
        {"closed by the window", [](QMessageBox* box) { box->reject(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        whenShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("forgetAlert"));
            // Copied out while the box is up, since it need not outlive confirm(). Both texts go
            // into one string so that a single comparison covers them, with the <b> tags expected
            // back exactly as passed in.
            shown = box->text() + QStringLiteral(" | ") + box->informativeText();
            EXPECT_EQ(box->buttonRole(button(box, QStringLiteral("Forget Everything"))),
                      QMessageBox::DestructiveRole);
            // Comes last because it ends the dialog; the checks above need it still open.
            c.act(box);
        });
        EXPECT_EQ(dialogs.confirm(QStringLiteral("Forget everything on this computer?"),
                                  QStringLiteral("<b>No</b> undo."), QStringLiteral("Forget Everything")),
                  c.confirmed);
        EXPECT_EQ(shown, QStringLiteral("Forget everything on this computer? | <b>No</b> undo."));
    }
}

// What a file panel shows: its command as the title, the note whole on a line
// of its own, the folder it opens in and the name proposed.
struct PanelView {
    QString title;
    QString note;
    // True only for a label that is found, wraps its words and is visible.
    bool noteWraps = false;
    QString folder;
    QString name;
};

// Takes plain copies, so the result can be checked after the panel has closed. A child that is not
// found leaves its field empty, and the comparison in the test then fails.
PanelView viewOf(QFileDialog* panel) {
    PanelView view;
    view.title = panel->windowTitle();
    if (auto* note = panel->findChild<QLabel*>(QStringLiteral("archiveNote"))) {
        view.note = note->text();
        view.noteWraps = note->wordWrap() && note->isVisible();
    }
    view.folder = panel->directory().absolutePath();
    if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) view.name = name->text();
    return view;
}

// A home folder of the test's own, with or without a Documents folder in it.
class FakeHome {
public:
    // HOME is read into m_old before the body replaces it. The destructor restores it before m_dir
    // deletes the folder, so HOME does not point at a removed directory.
    explicit FakeHome(bool withDocuments) : m_old(qgetenv("HOME")) {
        if (withDocuments) QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~FakeHome() { qputenv("HOME", m_old); }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

TEST(WidgetArchiveDialogs, FilePanelsShowTheNoteInsideAndOpenInDocuments) {
    const QString summary =
        QStringLiteral("Kept on this computer since 3 Mar 2023 \u00B7 1.2 MB. The file holds "
                       "your health records. Keep it private.");
    const QString importNote =
        QStringLiteral("Records this computer does not have are added. Records already "
                       "here stay as they are.");
    // With a Documents folder the panels must open in <home>/Documents; without one they fall back
    // to <home> itself.
    for (const bool withDocuments : {true, false}) {
        SCOPED_TRACE(withDocuments ? "with a Documents folder" : "without one");
        // Has to stay alive through both panel calls below, since HOME points at its folder only
        // until it is destroyed.
        const FakeHome home(withDocuments);
        const QString folder = withDocuments ? home.path(QStringLiteral("Documents")) : home.path();
        WidgetArchiveDialogs dialogs;

        PanelView save;
        whenShown([&](QWidget* modal) {
            auto* panel = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(panel, nullptr);
            save = viewOf(panel);
            static_cast<QDialog*>(panel)->accept(); // the proposed name as it is
        });
        EXPECT_EQ(dialogs.savePath(QStringLiteral("Vitrel archive.json"), summary),
                  QDir(folder).filePath(QStringLiteral("Vitrel archive.json")));
        EXPECT_EQ(save.title, QStringLiteral("Export Archive"));
        EXPECT_EQ(save.note, summary);
        EXPECT_TRUE(save.noteWraps);
        EXPECT_EQ(save.folder, folder);
        EXPECT_EQ(save.name, QStringLiteral("Vitrel archive.json")) << "the name alone, no folder in it";

        PanelView open;
        whenShown([&](QWidget* modal) {
            open = viewOf(qobject_cast<QFileDialog*>(modal));
            qobject_cast<QDialog*>(modal)->reject();
        });
        EXPECT_EQ(dialogs.openPath(importNote), std::nullopt);
        EXPECT_EQ(open.title, QStringLiteral("Import Archive"));
        EXPECT_EQ(open.note, importNote);
        EXPECT_EQ(open.folder, folder);
    }
}

// The save panel as a person sees it, in light and dark, saved beside the
// test program: the note is read whole, never cut.
TEST(WidgetArchiveDialogs, TheSavePanelShowsItsNoteWholeInLightAndDark) {
    const FakeHome home(true);
    const QString summary =
        QStringLiteral("Kept on this computer since 3 Mar 2023 \u00B7 1.2 MB. The file holds "
                       "your health records. Keep it private.");
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the panel is created, so that it is built and drawn in this look.
        QApplication::setPalette(dark ? test::darkPalette() : test::lightPalette());
        WidgetArchiveDialogs dialogs;
        whenShown([&](QWidget* modal) {
            auto* panel = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(panel, nullptr);
            QCoreApplication::processEvents(); // the layout pass of the shown panel
            auto* note = panel->findChild<QLabel*>(QStringLiteral("archiveNote"));
            ASSERT_NE(note, nullptr);
            // heightForWidth gives the height the wrapped text needs at the label's present width:
            // text needing three lines in a label two lines tall fails here.
            EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note is cut";
            // geometry() is relative to the label's parent, so this comparison relies on the label
            // being a direct child of the panel.
            EXPECT_TRUE(panel->rect().contains(note->geometry()));
            const QString name =
                dark ? QStringLiteral("archive-save-dark.png") : QStringLiteral("archive-save.png");
            EXPECT_TRUE(panel->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
            qobject_cast<QDialog*>(modal)->reject();
        });
        EXPECT_EQ(dialogs.savePath(QStringLiteral("Vitrel archive.json"), summary), std::nullopt);
    }
    QApplication::setPalette(before);
}

TEST(WidgetArchiveDialogs, FilePanelsGiveThePathOrNothing) {
    QTemporaryDir dir;
    WidgetArchiveDialogs dialogs;
    // The directory is new and empty, so accepting this name meets no existing file and raises no
    // question about overwriting.
    const QString target = dir.filePath(QStringLiteral("Vitrel archive.json"));
    whenShown([&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(panel, nullptr);
        // A full path moves the panel to that folder as well as setting the name, so the result
        // must follow the choice made in the panel and not the folder it opened in.
        panel->selectFile(target);
        static_cast<QDialog*>(panel)->accept(); // the panel's own accept, through the public one
    });
    EXPECT_EQ(dialogs.savePath(QStringLiteral("Vitrel archive.json"),
                               QStringLiteral("Nothing kept yet (Zero KB).")),
              target);

    whenShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.openPath(QStringLiteral("Records this computer does not have are added.")),
              std::nullopt);
}

} // namespace
} // namespace vitrel
