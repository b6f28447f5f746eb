#include "app/shell/WindowFixture.h"

#include "app/pages/PageFactory.h"
#include "support/Printers.h"

#include <QStringList>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class PageFactoryTest : public WindowFixture {};

// The window makes each place's page once, through the one factory, and keeps
// it while the person moves between places; a report's page is made per run.
TEST_F(PageFactoryTest, TheWindowMakesEachPlacesPageOnceThroughTheFactory) {
    QStringList asked;
    hooks.page = [&asked](const Place& place, AppModel& m) {
        asked << MainWindow::placeKey(place);
        return PageFactory::make(place, m);
    };
    open();
    for (const Place& p : {Place::lab(), Place::sleep(), Place::home(), Place::lab(), Place::sleep()})
        model->setPlace(p);
    model->setPlace(Place::report(QStringLiteral("run-1")));
    model->setPlace(Place::home());
    model->setPlace(Place::report(QStringLiteral("run-1")));
    model->setPlace(Place::report(QStringLiteral("run-2")));
    model->setPlace(Place::chat(QUuid::createUuid()));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("home"), QStringLiteral("lab"), QStringLiteral("sleep"),
                                  QStringLiteral("report:run-1"), QStringLiteral("report:run-2")}));
}

} // namespace
