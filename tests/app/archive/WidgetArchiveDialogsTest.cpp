#include "app/archive/WidgetArchiveDialogs.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace vitrel {
namespace {

// Runs `answer` on the first modal dialog once it is up.
void whenShown(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
}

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
            shown = box->text() + QStringLiteral(" | ") + box->informativeText();
            EXPECT_EQ(box->buttonRole(button(box, QStringLiteral("Forget Everything"))),
                      QMessageBox::DestructiveRole);
            c.act(box);
        });
        EXPECT_EQ(dialogs.confirm(QStringLiteral("Forget everything on this computer?"),
                                  QStringLiteral("<b>No</b> undo."), QStringLiteral("Forget Everything")),
                  c.confirmed);
        EXPECT_EQ(shown, QStringLiteral("Forget everything on this computer? | <b>No</b> undo."));
    }
}

TEST(WidgetArchiveDialogs, FilePanelsGiveThePathOrNothing) {
    QTemporaryDir dir;
    WidgetArchiveDialogs dialogs;
    const QString target = dir.filePath(QStringLiteral("Vitrel archive.json"));
    whenShown([&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Nothing kept yet (Zero KB)."));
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
