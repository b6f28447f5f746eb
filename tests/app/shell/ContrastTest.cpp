// Every text the person must read keeps a 4.5:1 contrast with what it is
// drawn on, in the light and the dark appearance, measured from the colours
// the widgets really use.
#include "app/Palettes.h"
#include "app/chat/PairingFooter.h"
#include "app/kit/ClampedLabel.h"
#include "app/kit/Theme.h"
#include "app/model/ModelFixture.h"
#include "app/pages/lab/LabBadge.h"
#include "app/shell/MenuBarController.h"
#include "link/ServiceAdvertiser.h"
#include "stores/CorpusStore.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <cmath>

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
        const QColor hovered = Design::blended(Design::fill(palette), window);
        const auto textOf = [](const QWidget* w) {
            return w->palette().color(QPalette::Active, QPalette::WindowText);
        };
        auto* status = footer.findChild<ClampedLabel*>(QStringLiteral("pairingStatus"));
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
            {"selected sidebar row", QColor(Qt::white), Design::selection(palette)},
        };
        for (const auto& row : rows) {
            const double ratio = contrast(row.foreground, row.background);
            EXPECT_GE(ratio, 4.5) << row.text << ": " << ratio << " (" << row.foreground.name(QColor::HexArgb).toStdString()
                                  << " on " << row.background.name().toStdString() << ")";
        }
    }
}
