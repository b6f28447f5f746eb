// Every text the person must read keeps a 4.5:1 contrast with what it is
// drawn on, in the light and the dark appearance, measured from the colours
// the widgets really use.
#include "../../../bench/BenchLibrary.h"
#include "../../core/report/ReportRunSupport.h"
#include "WindowFixture.h"

#include "app/InkPixels.h"

#include "app/Palettes.h"
#include "app/chat/PairingFooter.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/model/LabDetailText.h"
#include "app/model/LabPageModel.h"
#include "app/model/ModelFixture.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabDetailWidgets.h"
#include "app/pages/lab/LabPage.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/MenuBarController.h"
#include "link/ServiceAdvertiser.h"
#include "report/runs/RoutineRunner.h"
#include "stores/CorpusStore.h"
#include "support/LabHistory.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The text colour as it lands on the background (its alpha blended in).
QColor shown(const QColor& text, const QColor& background) {
    const double a = text.alphaF();
    return QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                            float(text.greenF() * a + background.greenF() * (1 - a)),
                            float(text.blueF() * a + background.blueF() * (1 - a)));
}

double contrast(const QColor& text, const QColor& background) {
    const double a = luminance(shown(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// An advertiser that cannot publish, as when the avahi daemon is not running.
class FailingAdvertiser : public ServiceAdvertiser {
public:
    void advertise(const QString&, const QString&, quint16) override {
        Q_EMIT unavailable(QStringLiteral("This computer is not advertised on the network (Daemon not running). "
                                          "Start the avahi-daemon service to let the phone find this computer."));
    }
    void withdraw() override {}
};

class ContrastTest : public ModelFixture {
protected:
    void TearDown() override { QApplication::setPalette(original); }
    QPalette original = QApplication::palette();
};

} // namespace

TEST_F(ContrastTest, ReadableTextsInLightAndDark) {
    AppModel& m = make();
    FailingAdvertiser advertiser;
    const QString footerFolder = path(QStringLiteral("footer"));
    ASSERT_TRUE(QDir().mkpath(footerFolder));
    SessionListener::Environment env;
    env.settings = settings.get();
    env.dataFolder = footerFolder;
    env.address = QHostAddress::LocalHost;
    env.clock = systemClock();
    env.advertiser = &advertiser;
    SessionListener listener(CorpusStore::inFolder(footerFolder, systemClock()), env);
    listener.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.lastError().isEmpty(); }, 5000));

    MenuBarController* tray = MenuBarController::make(m, [] {});
    ASSERT_TRUE(tray);
    std::unique_ptr<MenuBarController> owned(tray);

    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        PairingFooter footer(listener, systemClock());
        footer.resize(240, 200);
        footer.show();
        QTest::qWait(0);
        tray->rebuildMenu();
        const QColor window = palette.color(QPalette::Window);
        // The footer's links show a faint fill under the pointer: their text must read on it too.
        const QColor hovered = kit::Design::blended(kit::Design::fill(palette), window);
        const auto textOf = [](const QWidget* w) {
            return w->palette().color(QPalette::Active, QPalette::WindowText);
        };
        auto* status = footer.findChild<kit::ClampedLabel*>(QStringLiteral("pairingStatus"));
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->property("warning").toBool());
        // The whole advice fits a sidebar's width: it is not cut before "what to do".
        EXPECT_FALSE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();

        const struct {
            const char* text;
            QColor foreground;
            QColor background;
        } rows[] = {
            {"footer version line", textOf(footer.findChild<QLabel*>(QStringLiteral("versionLine"))),
             hovered},
            {"footer phone-version line",
             textOf(footer.findChild<QLabel*>(QStringLiteral("phoneRequirement"))), hovered},
            {"footer caption", textOf(footer.findChild<QLabel*>(QStringLiteral("pairingCaption"))), hovered},
            {"footer share-feedback link",
             footer.findChild<QWidget*>(QStringLiteral("shareFeedback"))
                 ->palette()
                 .color(QPalette::Active, QPalette::ButtonText),
             hovered},
            {"Lab list READY and RUNNING badges", LabBadge::ink(LabWizardText::BadgeTone::accent, palette),
             LabBadge::fill(LabWizardText::BadgeTone::accent, palette)},
            {"Lab list PAUSED badge", LabBadge::ink(LabWizardText::BadgeTone::orange, palette),
             LabBadge::fill(LabWizardText::BadgeTone::orange, palette)},
            {"Lab list DRAFT and DONE badges", LabBadge::ink(LabWizardText::BadgeTone::secondary, palette),
             LabBadge::fill(LabWizardText::BadgeTone::secondary, palette)},
            {"advertising warning", textOf(status), window},
            {"tray information rows", tray->menu()->palette().color(QPalette::Disabled, QPalette::Text),
             tray->menu()->palette().color(QPalette::Active, QPalette::Window)},
            {"selected sidebar row", QColor(Qt::white), kit::Design::selection(palette)},
        };
        for (const auto& row : rows) {
            const double ratio = contrast(row.foreground, row.background);
            EXPECT_GE(ratio, 4.5) << row.text << ": " << ratio << " (" << row.foreground.name(QColor::HexArgb).toStdString()
                                  << " on " << row.background.name().toStdString() << ")";
        }
    }
}

namespace {

// The main window over a little of everything: health pages, a Lab test with
// a result, a report.
class InkOnFillTest : public WindowFixture {
protected:
    QPalette original = QApplication::palette();
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Every text on a coloured fill in the window as drawn now, read from a
    // picture of the window with it scrolled into view: its ink against the
    // pixels under it. Returns the kinds (class names) found, once each. The
    // first picture is saved as `<shot>.png` beside the tests, to be looked at.
    QStringList expectReadable(QWidget* root, const std::string& where, const QString& shot = {}) {
        static const QRegularExpression badgeLike(QStringLiteral("Badge|Pill|Chip|Tag|Capsule"));
        QStringList kinds;
        bool saved = shot.isEmpty();
        const auto save = [&](const QImage& picture) {
            if (saved) return;
            saved = true;
            const QString file =
                QDir(QCoreApplication::applicationDirPath()).filePath(shot + QStringLiteral(".png"));
            EXPECT_TRUE(picture.save(file)) << file.toStdString();
        };
        inkpixels::readAll(
            root,
            [&](QWidget* w, const std::optional<inkpixels::Reading>& reading) {
                const QString kind = inkpixels::kindOf(w);
                const auto* label = qobject_cast<QLabel*>(w);
                const QString text = label ? label->text() : w->accessibleName();
                if (!kinds.contains(kind)) kinds << kind;
                ASSERT_TRUE(reading) << where << ": " << kind.toStdString() << " \"" << text.toStdString()
                                     << "\" cannot be read in a picture of the window";
                EXPECT_GE(reading->ratio, 4.5)
                    << where << ": " << kind.toStdString() << " \"" << text.toStdString() << "\" "
                    << reading->ratio << " (" << reading->ink.name().toStdString() << " on "
                    << reading->ground.name().toStdString() << " as drawn)";
                // The text shows in that ink: its letters go most of the way to it.
                EXPECT_TRUE(reading->reach >= 0.6 && reading->off <= 24)
                    << where << ": " << kind.toStdString() << " \"" << text.toStdString()
                    << "\" is not drawn in " << reading->ink.name().toStdString() << " (" << reading->reach
                    << " of the way, " << reading->off << " off it)";
            },
            save);
        // A new badge, chip or pill is drawn through the same ink.
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(root) || kit::InkOnFill::of(w)) continue;
            const QString kind = inkpixels::kindOf(w);
            const auto* label = qobject_cast<QLabel*>(w);
            const QString text = label ? label->text() : w->accessibleName();
            EXPECT_FALSE(badgeLike.match(kind).hasMatch() && !text.isEmpty())
                << where << ": " << kind.toStdString() << " \"" << text.toStdString()
                << "\" draws its text on a fill without the readable ink";
        }
        return kinds;
    }
};

} // namespace

TEST_F(InkOnFillTest, EveryBadgePillChipAndTagReadsOnItsFillInLightAndDark) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    hooks.page = PageFactory::make;
    AppModel& m = make();
    // A Lab test with a result: its status badge and its effect-size pill.
    const LabCatalog& catalog = m.boards().labCatalog();
    ASSERT_FALSE(catalog.stack.empty() && catalog.tags.empty());
    m.saveLab(firstChangeLookBack(catalog, now.date(), QStringLiteral("READY"),
                                  QStringLiteral("Magnesium, looking back")));
    // A report: its pills and chips.
    const Fixture f = passingFixture(ReportRoutine::Template::sleepWeek);
    RoutineRunner::Outcome made = QCoro::waitFor(RoutineRunner::run(
        f.routine, f.input, ReportMemory{}, ReportTrigger::weekly, QStringLiteral("2026-12-13"),
        QStringLiteral("2026-12-13T07:30:00Z"), PhoneLibrary{}, std::nullopt, false,
        ReportVisual::Profile::rules, std::nullopt, scripted(std::make_shared<Script>())));
    ReportBook book = m.reportBook();
    book.runs.insert(book.runs.begin(), made.run);
    m.setReportBook(std::move(book));
    MainWindow& w = open();
    w.resize(1100, 720);

    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        settle();
        const auto lab = [&] {
            click(QStringLiteral("lab"));
            return qobject_cast<LabPage*>(w.currentPage());
        };
        ChangelogView changelog;
        changelog.resize(560, 640);
        // Each place, how to get there, and the kinds of badge it shows at
        // least (a walk that finds none there proves nothing).
        const struct {
            const char* name;
            std::function<void()> go;
            QWidget* root;
            QStringList kinds;
        } places[] = {
            {"home", [&] { click(QStringLiteral("home")); }, &w, {QStringLiteral("vitrel::HomeParts::Pill")}},
            {"lab", [&] { click(QStringLiteral("lab")); }, &w, {QStringLiteral("vitrel::LabBadge")}},
            {"routines", [&] { click(QStringLiteral("routines")); }, &w, {}},
            {"training",
             [&] { click(QStringLiteral("training")); },
             &w,
             {QStringLiteral("vitrel::TrainingWidgets::Badge")}},
            {"vo2", [&] { click(QStringLiteral("vo2")); }, &w, {QStringLiteral("vitrel::kit::CapsuleLabel")}},
            {"bmi", [&] { click(QStringLiteral("bmi")); }, &w, {QStringLiteral("vitrel::kit::CapsuleLabel")}},
            {"sleep", [&] { click(QStringLiteral("sleep")); }, &w, {QStringLiteral("vitrel::SleepChip")}},
            {"nutrition", [&] { click(QStringLiteral("nutrition")); }, &w, {}},
            {"lab test",
             [&] {
                 if (LabPage* page = lab())
                     page->state().setScreen(LabScreen::detail(QStringLiteral("READY")));
             },
             &w,
             {QStringLiteral("vitrel::LabBadge"), QStringLiteral("vitrel::lab::Tag")}},
            {"lab wizard",
             [&] {
                 if (LabPage* page = lab())
                     page->state().openDescribed(page->state().catalog().stack.front().change,
                                                 LabMetric::deep, QString());
             },
             &w,
             {QStringLiteral("vitrel::lab::Dot")}},
            {"report",
             [&] {
                 if (LabPage* page = lab()) page->state().cancel();
                 m.setPlace(Place::report(made.run.id));
             },
             &w,
             {QStringLiteral("vitrel::Pill"), QStringLiteral("vitrel::(anonymous namespace)::EventChip"),
              QStringLiteral("vitrel::Chip")}},
            {"what's new",
             [&] { changelog.show(); },
             &changelog,
             {QStringLiteral("vitrel::(anonymous namespace)::Pill")}},
        };
        for (const auto& place : places) {
            place.go();
            const QStringList kinds =
                expectReadable(place.root, place.name,
                               QStringLiteral("badges-%1-%2")
                                   .arg(QString::fromLatin1(place.name), QString::fromLatin1(mode))
                                   .replace(QLatin1Char(' '), QLatin1Char('-'))
                                   .remove(QLatin1Char('\'')));
            for (const QString& kind : place.kinds)
                EXPECT_TRUE(kinds.contains(kind))
                    << place.name << " shows no " << kind.toStdString() << " (found "
                    << kinds.join(QStringLiteral(", ")).toStdString() << ")";
        }

        // Each tone a page gives its badges, shown or not on these pages.
        QWidget host;
        host.resize(200, 100);
        using LabWizardText::BadgeTone;
        for (BadgeTone tone : {BadgeTone::secondary, BadgeTone::accent, BadgeTone::orange}) {
            const QColor ink = LabBadge::ink(tone, palette);
            const QColor fill = LabBadge::fill(tone, palette);
            EXPECT_GE(kit::Design::contrast(ink, fill), 4.5) << "Lab badge tone " << int(tone);
        }
        using LabDetailText::VerdictTone;
        auto* row = new QHBoxLayout(&host);
        for (VerdictTone tone : {VerdictTone::quiet, VerdictTone::small, VerdictTone::strong})
            row->addWidget(new lab::Tag(QStringLiteral("Small"),
                                        kit::textFont(kit::TextStyle::Callout, QFont::Bold),
                                        lab::verdictColor(tone, palette), 0.15, 12, 6, 8, &host));
        host.resize(360, 100);
        host.show();
        EXPECT_EQ(expectReadable(&host, "Lab verdict tones"),
                  QStringList{QStringLiteral("vitrel::lab::Tag")});
    }
}

namespace {

// The main window with the phone listener's advertising warning in the
// sidebar's foot.
class WarningNoteTest : public WindowFixture {
protected:
    FailingAdvertiser advertiser;
    QPalette original = QApplication::palette();
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }
};

} // namespace

// A switch between the light and the dark look, either way, leaves the
// sidebar's warning in the warning colour of the new look, readable on the
// window: it does not fall back to the plain text colour.
TEST_F(WarningNoteTest, TheSidebarsWarningKeepsItsColourAfterALookSwitch) {
    AppModel::Dependencies d = deps();
    d.listener.advertiser = &advertiser;
    model = std::make_unique<AppModel>(std::move(d));
    const struct {
        const char* name;
        QPalette from;
        QPalette to;
    } switches[] = {
        {"light to dark", lightPalette(), darkPalette()},
        {"dark to light", darkPalette(), lightPalette()},
    };
    const QDir out(QCoreApplication::applicationDirPath());
    for (const auto& row : switches) {
        SCOPED_TRACE(row.name);
        QApplication::setPalette(row.from);
        MainWindow& w = open();
        auto* status = w.sidebar()->findChild<kit::ClampedLabel*>(QStringLiteral("pairingStatus"));
        ASSERT_TRUE(status);
        ASSERT_TRUE(QTest::qWaitFor([&] { return status->property("warning").toBool(); }, 5000));
        QApplication::setPalette(row.to);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const auto ink = [&] { return status->palette().color(QPalette::Active, QPalette::WindowText); };
        EXPECT_EQ(ink(), kit::warningOrange(row.to)) << ink().name().toStdString();
        EXPECT_GE(contrast(ink(), row.to.color(QPalette::Window)), 4.5);
        // The desktop's change reaches each widget in its own order, and a
        // style or a theme may make the note's own palette again after the
        // footer's: it comes back in the warning colour all the same.
        status->setPalette(row.to);
        QCoreApplication::processEvents();
        EXPECT_EQ(ink(), kit::warningOrange(row.to)) << ink().name().toStdString();
        // As drawn: the text's most coloured pixels are the warning colour.
        const QImage drawn = status->grab().toImage();
        int orange = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (QColor(drawn.pixel(x, y)).hsvSaturation() > 150) ++orange;
        EXPECT_GT(orange, 20) << "the note is drawn in colour";
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            w.resize(size);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.grab().save(out.filePath(QStringLiteral("sidebar-warning-%1-%2.png")
                                                       .arg(QString::fromLatin1(row.name).replace(' ', '-'))
                                                       .arg(size.width()))));
        }
        window.reset();
    }
}
