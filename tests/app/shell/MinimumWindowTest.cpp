// Every page at the smallest window the app allows (880 x 560), over four
// months of the realistic library (every card of every page): the column fits the viewport, nothing is cut
// off on the right, and a switch of the Home view starts at the top. Pictures
// of each page in light and dark are saved for a look.
#include "../../../bench/BenchLibrary.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/model/HomeModel.h"
#include "app/pages/PageFactory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class MinimumWindowTest : public WindowFixture {
protected:
    QPalette original = QApplication::palette();

    void SetUp() override {
        ASSERT_TRUE(
            writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
        hooks.page = PageFactory::make;
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The scroll areas of the page on screen that hold a page's column.
    QList<QScrollArea*> columns() const {
        QList<QScrollArea*> out;
        for (QScrollArea* area : window->currentPage()->findChildren<QScrollArea*>())
            if (area->isVisible() && area->widgetResizable() && area->widget() &&
                area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                out << area;
        return out;
    }
    void save(const QString& name) {
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("minimum-window"));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

} // namespace

TEST_F(MinimumWindowTest, EveryPageFitsItsColumnToTheSmallestWindow) {
    make();
    MainWindow& w = open();
    w.resize(w.minimumSize());
    ASSERT_EQ(w.size(), QSize(880, 560));
    settle();
    // Whether the column fits the viewport's width, or (a page whose cards
    // are wider than its share of the smallest window) scrolls sideways to
    // all it holds: nothing is ever cut off.
    struct Visit {
        const char* key;
        const char* shot;
        std::optional<HomeModel::View> view;
        bool fits;
    };
    const Visit visits[] = {{"home", "home-map", HomeModel::View::map, false},
                            {"home", "home-day", HomeModel::View::day, true},
                            {"lab", "lab", std::nullopt, true},
                            {"routines", "routines", std::nullopt, true},
                            {"training", "training", std::nullopt, false},
                            {"vo2", "vo2", std::nullopt, true},
                            {"bmi", "bmi", std::nullopt, true},
                            {"sleep", "sleep", std::nullopt, false},
                            {"nutrition", "nutrition", std::nullopt, true}};
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        settle();
        for (const Visit& v : visits) {
            SCOPED_TRACE(std::string(v.shot) + " " + mode);
            click(QString::fromLatin1(v.key));
            if (v.view) model->feature<HomeModel>().setView(*v.view);
            settle();
            ASSERT_TRUE(window->currentPage());
            const QList<QScrollArea*> areas = columns();
            EXPECT_FALSE(areas.isEmpty());
            for (QScrollArea* area : areas) {
                const std::string name = area->objectName().toStdString();
                const int hidden = area->widget()->width() - area->viewport()->width();
                if (v.fits) {
                    // The whole column is in the viewport's width: nothing needs a sideways scroll.
                    EXPECT_LE(hidden, 0) << name;
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << name;
                } else if (hidden > 0) {
                    EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << name;
                    EXPECT_GE(area->horizontalScrollBar()->maximum(), hidden) << name;
                }
                // And no card of it reaches past the column's right edge.
                for (QWidget* child : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    for (QWidget* card : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                        if (!card->isVisible()) continue;
                        EXPECT_LE(card->mapTo(area->widget(), QPoint(card->width(), 0)).x(),
                                  area->widget()->width())
                            << name << " " << card->objectName().toStdString();
                    }
                }
            }
            // A list drawn over its page follows the switch between light and
            // dark: its rows are drawn with the window's text colour, not the old one.
            for (QAbstractItemView* list : window->currentPage()->findChildren<QAbstractItemView*>())
                EXPECT_EQ(list->palette().color(QPalette::Text), palette.color(QPalette::Text))
                    << list->objectName().toStdString();
            save(QStringLiteral("%1-%2").arg(QString::fromLatin1(v.shot), QString::fromLatin1(mode)));
        }
    }
}

TEST_F(MinimumWindowTest, SwitchingTheHomeViewStartsAtTheTop) {
    make();
    MainWindow& w = open();
    w.resize(w.minimumSize());
    click(QStringLiteral("home"));
    HomeModel& home = model->feature<HomeModel>();
    home.setView(HomeModel::View::map);
    settle();
    auto* scroll = window->currentPage()->findChild<QScrollArea*>(QStringLiteral("homeScroll"));
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    for (const HomeModel::View view : {HomeModel::View::day, HomeModel::View::map}) {
        // As the person switches: a click on the toolbar's segment.
        auto* segment = window->currentPage()->findChild<QAbstractButton*>(QStringLiteral("homeView-") +
                                                                           HomeModel::rawValue(view));
        ASSERT_TRUE(segment);
        segment->click();
        settle();
        EXPECT_EQ(home.view(), view);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << HomeModel::rawValue(view).toStdString();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    }
    // A rebuild of the same view keeps the reader where they were.
    const int kept = scroll->verticalScrollBar()->value();
    ASSERT_GT(kept, 0);
    Q_EMIT model->boardInputsChanged();
    settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), kept);
}
