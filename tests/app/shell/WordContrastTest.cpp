// Every word the app draws reads on what lies under it: each text on each
// page (labels, links, captions, the text of buttons and rows, figures on
// heroes, covers and charts), in the light and the dark look, in the default
// and the smallest window, its ink read against the pixels under it in a
// picture of the window: 4.5:1, or 3:1 for large text. A row, card or icon
// lit under the pointer is read as it shows lit, and the glyph of every
// control shown as an icon alone reads 3:1 on what lies around it. Some
// places are read on a dark desktop of grey cards and buttons too.
#include "../../../bench/BenchLibrary.h"
#include "../../core/report/ReportRunSupport.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/WordPixels.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/nutrition/MealForm.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellSheets.h"
#include "app/shell/Sidebar.h"
#include "report/records/ReportRoutine.h"
#include "report/runs/RoutineRunner.h"
#include "support/LabHistory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Which words of a place are read: the page beside the sidebar, the sidebar
// alone, or a window of its own (read whole, at its own size).
enum class Part { page, sidebar, window };

struct Stop {
    const char* name;
    Part part;
    // A health page: its words take their inks on the health pages' own
    // branch; until it is in, its row lists what still fails there.
    bool healthPage;
    // A control under the pointer (the start of its name): the words read
    // as they show while it is lit, without scrolling it away.
    const char* hovered = nullptr;
    // Read in a third look too: a dark desktop whose cards and buttons are a
    // lighter grey than its window.
    bool greyCards = false;
    // A control the keyboard is on (the start of its name), reached by Tab:
    // the words read as they show with its ring, and again with the
    // keyboard passed on to it without the ring, under the style's own mark
    // of the focus (a tint some styles lay over the control).
    const char* focused = nullptr;
};

void PrintTo(const Stop& stop, std::ostream* os) {
    *os << stop.name << (stop.healthPage ? " (a health page)" : "");
}

const Stop kPlaces[] = {
    {"home", Part::page, false},
    {"home dial", Part::page, false},
    {"sidebar", Part::sidebar, false},
    {"sidebar new code hovered", Part::sidebar, false, "newCode", true},
    {"sidebar feedback hovered", Part::sidebar, false, "shareFeedback", true},
    {"routines", Part::page, false},
    {"routine copy", Part::page, false},
    {"routines new hovered", Part::page, false, "newRoutine"},
    {"report", Part::page, false, nullptr, true},
    {"report home focused", Part::page, false, nullptr, true, "homeLink"},
    {"chat", Part::page, false},
    {"new chat", Part::page, false},
    {"whats new", Part::window, false},
    {"settings general", Part::window, false},
    {"settings keys", Part::window, false},
    {"about", Part::window, false},
    {"feedback", Part::window, false},
    {"update prompt", Part::window, false},
    {"home report hovered", Part::page, false, "reportCard-"},
    {"lab", Part::page, true},
    {"lab test", Part::page, true},
    {"lab draft", Part::page, true, nullptr, true},
    {"lab wizard", Part::page, true},
    {"training", Part::page, true},
    {"training ask hovered", Part::page, true, "trainingAsk"},
    {"vo2", Part::page, true},
    {"bmi", Part::page, true},
    {"bmi ask hovered", Part::page, true, "bmiAsk"},
    {"sleep", Part::page, true},
    {"sleep ask hovered", Part::page, true, "sleepAsk"},
    {"sleep corpus hovered", Part::page, true, "sleepOpenCorpus", true},
    {"nutrition", Part::page, true},
    {"nutrition ask hovered", Part::page, true, "nutritionAsk"},
    {"meal form", Part::window, true},
    {"meal form filled", Part::window, true, nullptr, true},
    {"meal form filled hovered", Part::window, true, "mealSave", true},
    {"meal form filled focused", Part::window, true, nullptr, true, "mealSave"},
};

class WordContrastTest : public WindowFixture, public testing::WithParamInterface<Stop> {
protected:
    QPalette original = QApplication::palette();
    QString reportID;
    QUuid chatID;
    std::unique_ptr<QWidget> own; // a place's window of its own

    void TearDown() override {
        own.reset();
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }

    // A model with a little of everything: days to show, a Lab test with a
    // result, a month in review and a chat with answers.
    void prepare() {
        PhoneLibrary library = bench::realisticLibrary(60);
        // No workout reaches the top zone: its row shows dimmed.
        const QString workoutsKey = QStringLiteral("@workouts/derived_v1");
        QJsonObject workouts = QJsonDocument::fromJson(library[workoutsKey].toUtf8()).object();
        QJsonObject summaries = workouts.value(QStringLiteral("summaries")).toObject();
        for (auto it = summaries.begin(); it != summaries.end(); ++it) {
            QJsonObject workout = it.value().toObject();
            workout.insert(QStringLiteral("zoneMinutes"), QJsonArray{5, 10, 15, 10, 0});
            *it = workout;
        }
        workouts.insert(QStringLiteral("summaries"), summaries);
        library[workoutsKey] = QString::fromUtf8(QJsonDocument(workouts).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(library)));
        hooks.page = PageFactory::make;
        AppModel& m = make();
        const LabCatalog& catalog = m.boards().labCatalog();
        ASSERT_FALSE(catalog.stack.empty() && catalog.tags.empty());
        m.saveLab(firstChangeLookBack(catalog, now.date(), QStringLiteral("READY"),
                                      QStringLiteral("Magnesium, looking back")));
        LabExperiment draft = firstChangeLookBack(catalog, now.date(), QStringLiteral("DRAFT"),
                                                  QStringLiteral("Magnesium, a draft"));
        draft.status = LabExperiment::Status::draft;
        m.saveLab(draft);
        const Fixture f = passingFixture(ReportRoutine::Template::monthReview);
        RoutineRunner::Outcome made = QCoro::waitFor(RoutineRunner::run(
            f.routine, f.input, ReportMemory{}, ReportTrigger::monthly, QStringLiteral("2026-11-30"),
            QStringLiteral("2026-12-01T07:30:00Z"), PhoneLibrary{}, std::nullopt, false,
            ReportVisual::Profile::rules, std::nullopt, scripted(std::make_shared<Script>())));
        // A chart with its values to open: the report's links.
        if (const std::optional<ReportDraft> draft = made.run.draft();
            draft && !made.run.input.registry.series.empty()) {
            ReportDraft more = *draft;
            more.blocks << ReportBlock(ReportBlock::Chart{QStringLiteral("bars"),
                                                          {made.run.input.registry.series.front().id},
                                                          QStringLiteral("full"),
                                                          std::nullopt});
            made.run.reportJSON = more.json();
        }
        ReportBook book = m.reportBook();
        book.runs.insert(book.runs.begin(), made.run);
        m.setReportBook(std::move(book));
        reportID = made.run.id;
        ChatSession chat = chatNamed(QStringLiteral("How did I sleep?"));
        chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep this week?"))
                      << turn(
                             QStringLiteral("assistant"),
                             QStringLiteral("You slept **7 h 20 min** a night, a little more than the week "
                                            "before.\n\n- Bedtime moved `23:40` \u2192 `23:15`\n- Deep sleep "
                                            "held steady"));
        m.setSessions({chat});
        chatID = m.sessions().front().id;
    }

    LabPage* lab() {
        click(QStringLiteral("lab"));
        return qobject_cast<LabPage*>(window->currentPage());
    }

    // Goes to the place; returns what to read (the main window, or a window of its own).
    QWidget* go(const Stop& place) {
        const std::string name = place.name;
        AppModel& m = *model;
        own.reset();
        if (name == "whats new") {
            auto view = std::make_unique<ChangelogView>();
            view->resize(560, 640);
            own = std::move(view);
        } else if (name == "settings general" || name == "settings keys") {
            auto settingsWindow = std::make_unique<SettingsWindow>(m);
            settingsWindow->tabs()->setCurrentIndex(name == "settings general" ? 0 : 1);
            own = std::move(settingsWindow);
        } else if (name == "about") {
            own = std::make_unique<AboutDialog>();
        } else if (name == "feedback") {
            own.reset(ShellSheets::makers(*settings).feedback(nullptr));
        } else if (name == "update prompt") {
            own.reset(ShellSheets::makers(*settings).updatePrompt(nullptr, QStringLiteral("9.9.0")));
        } else if (name.rfind("meal form", 0) == 0) {
            // Every field empty: each shows its hint. Filled: a meal to add,
            // and "Add to favourites" enabled.
            auto form = std::make_unique<MealForm>([](const MacFavorite&) {}, [this] { return now; });
            if (name != "meal form")
                for (const auto& [field, typed] :
                     {std::pair{"mealName", "Porridge"}, std::pair{"mealCarbs", "54"}})
                    if (auto* edit = form->findChild<QLineEdit*>(QLatin1String(field))) {
                        edit->setText(QLatin1String(typed));
                        Q_EMIT edit->textEdited(edit->text());
                    }
            own = std::move(form);
        }
        if (own) {
            // Clear of the main window: the pointer reaches it there.
            own->move(window->frameGeometry().right() + 40, 0);
            own->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(own.get()));
            return own.get();
        }
        if (name == "lab test" || name == "lab draft") {
            if (LabPage* page = lab())
                page->state().setScreen(LabScreen::detail(name == "lab test" ? QStringLiteral("READY")
                                                                             : QStringLiteral("DRAFT")));
        } else if (name == "lab wizard") {
            if (LabPage* page = lab())
                page->state().openDescribed(page->state().catalog().stack.front().change, LabMetric::deep,
                                            QString());
        } else if (name == "routine copy") {
            // A copy of a built-in routine, made in the first look: its own
            // name field and its "Delete", which follow a change of look.
            click(QStringLiteral("routines"));
            const std::vector<ReportRoutine> routines = m.routines();
            if (std::all_of(routines.begin(), routines.end(),
                            [](const ReportRoutine& r) { return r.builtIn; }))
                m.duplicateRoutine(routines.front().id);
        } else if (name.rfind("report", 0) == 0) {
            click(QStringLiteral("home"));
            m.setPlace(Place::report(reportID));
        } else if (name == "chat") {
            click(SidebarKey::chat(chatID));
        } else if (name == "new chat") {
            click(QStringLiteral("home"));
            m.newChat();
        } else if (name == "home dial") {
            click(QStringLiteral("home"));
            if (auto* day = window->findChild<QAbstractButton*>(QStringLiteral("homeView-day"))) day->click();
        } else if (name.rfind("sidebar", 0) == 0) {
            click(QStringLiteral("home"));
        } else {
            click(QString::fromStdString(name.substr(0, name.find(' '))));
        }
        return window.get();
    }

    // The first control in `root` shown whose name starts with `name`.
    static QWidget* named(QWidget* root, const char* name) {
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String(name))) return w;
        return nullptr;
    }

    // Puts the pointer on the first control in `root` whose name starts with
    // `name`, scrolled into view; false when there is none.
    bool hover(QWidget* root, const char* name) {
        QWidget* control = named(root, name);
        if (!control) return false;
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) {
                // Down the page only: the page's own place across is kept.
                area->verticalScrollBar()->setValue(control->mapTo(area->widget(), QPoint(0, 0)).y() - 40);
                break;
            }
        // From off the control, so that it is entered even where the pointer was.
        QTest::mouseMove(root, QPoint(1, 1));
        wordpixels::settle();
        QTest::mouseMove(root, control->mapTo(root, control->rect().center()));
        wordpixels::settle();
        return control->underMouse();
    }

    // Walks the keyboard with Tab to the first control in `root` whose name
    // starts with `name`; false when Tab never reaches it.
    static bool focus(QWidget* root, const char* name) {
        QWidget* control = named(root, name);
        if (!control) return false;
        root->activateWindow();
        QApplication::setActiveWindow(root);
        for (int i = 0; i < 120 && !control->hasFocus(); ++i) {
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at ? at : root, Qt::Key_Tab);
            wordpixels::settle();
        }
        return control->hasFocus();
    }

    // Saves a picture of `root` as it shows now to `file` and expects every
    // word of the place in it, and every glyph of a control shown as an icon
    // alone, to read on what lies under it. Returns how many words it read.
    int expectReadable(const Stop& place, QWidget* root, const std::string& where, const QString& file) {
        EXPECT_TRUE(root->grab().save(file));
        const Sidebar* sidebar = window->sidebar();
        const auto ours = [&](const QWidget* by) {
            return root != window.get() || (place.part == Part::sidebar) == (by && sidebar->isAncestorOf(by));
        };
        int read = 0;
        QStringList failing;
        const std::vector<wordpixels::Reading> readings =
            place.hovered || place.focused ? wordpixels::readShown(root) : wordpixels::readAll(root);
        for (const wordpixels::Reading& r : readings) {
            if (!ours(r.word.by)) continue;
            ++read;
            if (r.ratio >= r.needed && r.painted >= wordpixels::kPaintedShare * r.needed) continue;
            failing << QStringLiteral("  \"%1\" %2 on %3: %4:1, its strongest pixel %5 %6:1 (needs %7:1, "
                                      "%8 px, %9)")
                           .arg(r.word.text.left(40), r.word.ink.name(QColor::HexArgb), r.ground.name())
                           .arg(r.ratio, 0, 'f', 2)
                           .arg(r.strongest.name())
                           .arg(r.painted, 0, 'f', 2)
                           .arg(r.needed, 0, 'f', 1)
                           .arg(r.word.pixelSize, 0, 'f', 1)
                           .arg(r.word.kind);
        }
        // A picture as large as a drawing may hold words the walk cannot
        // see: a widget draws its words live, over any picture it keeps.
        for (const wordpixels::DrawnPicture& pic : wordpixels::picturesIn(root))
            if (pic.at.width() > wordpixels::kIconSide && pic.at.height() > wordpixels::kIconSide)
                failing << QStringLiteral(
                               "  a picture %1x%2 drawn by %3: its words, if any, are out of sight")
                               .arg(pic.at.width())
                               .arg(pic.at.height())
                               .arg(pic.kind);
        // A control shown as an icon alone reads by its glyph.
        for (const wordpixels::GlyphReading& g : wordpixels::readGlyphs(root)) {
            if (!ours(g.control) || g.ratio >= wordpixels::kGlyphNeed) continue;
            failing << QStringLiteral(
                           "  the glyph of %1 \"%2\": its strongest pixel %3 on %4: %5:1 (needs %6:1)")
                           .arg(g.kind, g.control ? g.control->accessibleName() : QString(),
                                g.strongest.name(), g.ground.name())
                           .arg(g.ratio, 0, 'f', 2)
                           .arg(wordpixels::kGlyphNeed, 0, 'f', 1);
        }
        failing.removeDuplicates();
        EXPECT_TRUE(failing.isEmpty()) << where << (place.healthPage ? " (a health page)" : "") << ": "
                                       << failing.size() << " words do not read\n"
                                       << failing.join(QLatin1Char('\n')).toStdString();
        return read;
    }
};

} // namespace

TEST_P(WordContrastTest, EveryWordReadsOnWhatLiesUnderIt) {
    const Stop& place = GetParam();
    prepare();
    MainWindow& w = open();
    const QDir out(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QDir().mkpath(out.filePath(QStringLiteral("words"))));
    int read = 0;
    std::vector<std::pair<const char*, QPalette>> looks{{"light", lightPalette()}, {"dark", darkPalette()}};
    if (place.greyCards) looks.emplace_back("grey-cards", greyCardPalette());
    for (const auto& [look, palette] : looks) {
        QApplication::setPalette(palette);
        wordpixels::settle();
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            if (place.part == Part::window && size != QSize(1100, 720)) continue;
            w.resize(size);
            wordpixels::settle();
            QWidget* root = go(place);
            wordpixels::settle();
            const std::string where = std::string(place.name) + ", " + look +
                                      (place.part == Part::window ? std::string()
                                                                  : ", " + std::to_string(size.width()) +
                                                                        "x" + std::to_string(size.height()));
            const QString shot =
                QStringLiteral("words/%1-%2-%3.png")
                    .arg(QString::fromLatin1(place.name).replace(QLatin1Char(' '), QLatin1Char('-')),
                         QString::fromLatin1(look))
                    .arg(size.width());
            if (place.hovered) {
                ASSERT_TRUE(hover(root, place.hovered)) << where << ": nothing to hover";
            }
            // Read as it shows now; a control with the keyboard twice: with
            // the ring, and with the keyboard passed on to it without the
            // ring (as a drawing made anew does after a click), where the
            // style's own mark of the focus shows.
            std::vector<std::pair<std::string, QString>> states{{where, shot}};
            if (place.focused) {
                ASSERT_TRUE(focus(root, place.focused)) << where << ": nothing to focus";
                states.emplace_back(
                    where + ", without the ring",
                    QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-unringed.png")));
            }
            for (const auto& [state, picture] : states) {
                if (state != where) {
                    kit::passFocus(QApplication::focusWidget(), false);
                    wordpixels::settle();
                }
                read += expectReadable(place, root, state, out.filePath(picture));
            }
        }
    }
    // A walk that reads nothing proves nothing.
    EXPECT_GT(read, 4) << place.name;
}

INSTANTIATE_TEST_SUITE_P(Places, WordContrastTest, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Stop>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });
