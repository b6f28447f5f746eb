// Every value control of the real windows (the pages' pickers, menu buttons,
// steppers and date fields, the Lab wizard's steps and builder, a draft's
// plan and a note's day, the chat's model, Settings), read as the desktop's accessibility bus carries
// it: a name that says what it sets, its choice as its text (the same as it
// shows), and a labelled-by relation to the label beside it, if any. Every
// field a person types in on those screens and the other pages (a copied
// routine's name, the Lab's describe field, the meal form's, the feedback
// note) has a name too.
#include "../../../bench/BenchLibrary.h"
#include "EveryChoiceFixture.h"
#include "RuleMadeReport.h"

#include "app/FocusWalk.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/lab/LabWizard.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/Sidebar.h"
#include "support/LabHistory.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class ValueControlsOnTheBusTest : public EveryChoiceFixture {
protected:
    // The kinds met (by class), and what is wrong, per screen.
    QMap<QString, int> kinds;
    QStringList named;  // what each control read says it sets
    QStringList fields; // what each field read is called
    QStringList problems;

    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // A field a person types in: a line or a box of text (a picker's own
    // line is the picker's). Spin and date fields are value controls.
    static bool typedIn(const QWidget* w) {
        if (qobject_cast<const QComboBox*>(w->parentWidget())) return false;
        if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
        if (auto* box = qobject_cast<const QPlainTextEdit*>(w)) return !box->isReadOnly();
        if (auto* box = qobject_cast<const QTextEdit*>(w)) return !box->isReadOnly();
        return false;
    }
    // Every shown value control and field in `screen`, read as the bus reads it.
    void read(const QString& name, QWidget* screen) {
        ASSERT_TRUE(screen) << name.toStdString();
        settle();
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            // A date field's own parts are no controls of their own.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
            const bool value = !focuswalk::shownChoice(w).isNull();
            if (!value && !typedIn(w)) continue;
            ++kinds[QString::fromLatin1(w->metaObject()->className())];
            const QString at = name + QStringLiteral(" ") + focuswalk::describe(w) + QStringLiteral(": ");
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            const QString spoken = face ? face->text(QAccessible::Name).simplified() : QString();
            (value ? named : fields) << spoken;
            if (spoken.isEmpty()) problems << at + QStringLiteral("no name");
            if (!value) continue;
            if (const QString byValue = focuswalk::namedByValue(w, spoken); !byValue.isEmpty())
                problems << at + byValue;
            for (const QString& unheard : focuswalk::unheardOnTheBus(w))
                problems << at + unheard;
        }
    }
};

} // namespace

TEST_F(ValueControlsOnTheBusTest, EveryValueControlOfTheWindowsSaysWhatItSetsAndItsChoiceOnTheBus) {
    AppModel& m = makeWithEveryChoice();
    open();
    for (const char* key : {"home", "training", "vo2", "bmi", "sleep", "nutrition", "routines"})
        read(QString::fromLatin1(key), place(QString::fromLatin1(key)));
    // A copy of a built-in routine, made as a person makes it: its editor
    // has a name field where the built-in shows its name.
    auto* duplicate = window->currentPage()->findChild<QPushButton*>(QStringLiteral("routineDuplicate"));
    ASSERT_TRUE(duplicate);
    QTest::mouseClick(duplicate, Qt::LeftButton);
    settle();
    read(QStringLiteral("routines, a copy"), window->currentPage());
    auto* copyName = window->currentPage()->findChild<QLineEdit*>(QStringLiteral("routineTitle"));
    ASSERT_TRUE(copyName) << "no copy's editor";
    EXPECT_TRUE(copyName->text().endsWith(QStringLiteral(" (copy)"))) << copyName->text().toStdString();
    // At the smallest size the routine's cadence is a picker too.
    window->resize(880, 560);
    read(QStringLiteral("routines at the smallest size"), place(QStringLiteral("routines")));
    for (int step = 1; step <= 4; ++step)
        read(QStringLiteral("lab step %1").arg(step), lab([step](LabPageModel& s) {
                 s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
                 s.go(step);
             }));
    // The builder of a "day when" change: a number, a direction, a value.
    read(QStringLiteral("lab builder"), lab([this](LabPageModel& s) {
             s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
             s.go(1);
             settle();
             if (auto* wizard = window->findChild<LabWizard*>()) wizard->selectKind(LabChange::Kind::measure);
         }));
    // A test from now on: its days and the day it starts.
    read(QStringLiteral("lab from now"), lab([](LabPageModel& s) {
             s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
             LabDraft fresh = s.draft();
             fresh.mode = LabExperiment::Mode::fresh;
             s.setDraft(fresh);
             s.go(2);
         }));
    read(QStringLiteral("lab draft"),
         lab([](LabPageModel& s) { s.setScreen(LabScreen::detail(QStringLiteral("DRAFT"))); }));
    read(QStringLiteral("lab home"), lab([](LabPageModel&) {}));
    // A running test's note sheet, with its day.
    QWidget* running = lab([](LabPageModel& s) { s.setScreen(LabScreen::detail(QStringLiteral("READY"))); });
    ASSERT_TRUE(running);
    read(QStringLiteral("lab test"), running);
    auto* addNote = running->findChild<QPushButton*>(QStringLiteral("addNote"));
    ASSERT_TRUE(addNote);
    addNote->click();
    settle();
    QDialog* sheet = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("noteSheet"))
            sheet = qobject_cast<QDialog*>(top);
    read(QStringLiteral("note sheet"), sheet);
    if (sheet) sheet->reject();
    settle();
    read(QStringLiteral("chat"), place(SidebarKey::chat(m.sessions()[0].id)));
    const ReportRun report = addRuleMadeReport(m);
    m.setPlace(Place::report(report.id));
    read(QStringLiteral("report"), window->currentPage());
    // The sheets a person types in.
    const auto sheetNamed = [](const QString& objectName) -> QDialog* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == objectName) return qobject_cast<QDialog*>(top);
        return nullptr;
    };
    auto* nutrition = qobject_cast<NutritionPage*>(place(QStringLiteral("nutrition")));
    ASSERT_TRUE(nutrition);
    nutrition->openMealForm();
    settle();
    read(QStringLiteral("meal form"), sheetNamed(QStringLiteral("mealForm")));
    if (QDialog* form = sheetNamed(QStringLiteral("mealForm"))) form->reject();
    auto* feedback = new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), window.get());
    feedback->setAttribute(Qt::WA_DeleteOnClose);
    feedback->open();
    settle();
    read(QStringLiteral("feedback sheet"), sheetNamed(QStringLiteral("feedbackSheet")));
    feedback->reject();
    settle();
    QPointer<SettingsWindow> settings = SettingsWindow::open(m, window.get());
    ASSERT_TRUE(settings);
    for (int tab = 0; tab < settings->tabs()->count(); ++tab) {
        settings->tabs()->setCurrentIndex(tab);
        read(QStringLiteral("settings %1").arg(tab), settings.data());
    }
    settings->close();
    settle();

    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Each kind the windows use was read: pickers, steppers, a date field
    // and menu buttons that pick.
    for (const char* kind : {"QComboBox", "vitrel::kit::Stepper", "QDateEdit", "QToolButton"})
        EXPECT_GT(kinds.value(QString::fromLatin1(kind)), 0) << kind;
    // The pickers a person meets, each read.
    for (const char* what : {"Type", "Period", "Cadence", "Smallest change worth showing", "Model", "Number",
                             "Direction", "Value", "Expect it", "Day", "Default model"})
        EXPECT_TRUE(named.contains(QString::fromLatin1(what)))
            << what << " not read; read: " << named.join(QStringLiteral(", ")).toStdString();
    // The fields a person types in, each read: the copy's name among them.
    for (const char* what : {"Name", "Saved question", "Goal or context", "Describe a test", "Question"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(what)))
            << what << " not read; read: " << fields.join(QStringLiteral(", ")).toStdString();
}
