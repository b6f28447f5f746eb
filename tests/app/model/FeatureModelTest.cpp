#include "ModelFixture.h"

#include "support/Printers.h"

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Two page models of the kind the pages add; the second one reads the shared
// state while it is destroyed, as a page model may when it lets go.
class DayModel : public FeatureModel {
public:
    using FeatureModel::FeatureModel;
    QString day;
};

class NightModel : public FeatureModel {
public:
    using FeatureModel::FeatureModel;
    ~NightModel() override {
        if (placeOnExit) *placeOnExit = app().place();
    }
    Place* placeOnExit = nullptr;
};

class FeatureModelTest : public ModelFixture {};

TEST_F(FeatureModelTest, EachKindIsMadeOnceAndKeepsItsState) {
    AppModel& m = make();
    DayModel& day = m.feature<DayModel>();
    EXPECT_EQ(&day.app(), &m);
    day.day = QStringLiteral("2026-12-13");
    EXPECT_EQ(&m.feature<DayModel>(), &day);
    EXPECT_EQ(m.feature<DayModel>().day, QStringLiteral("2026-12-13"));
    EXPECT_NE(static_cast<FeatureModel*>(&m.feature<NightModel>()), static_cast<FeatureModel*>(&day));
}

TEST_F(FeatureModelTest, PageModelsGoBeforeTheStateTheyRead) {
    Place seen = Place::chat(QUuid::createUuid());
    AppModel& m = make();
    m.feature<NightModel>().placeOnExit = &seen;
    model.reset();
    EXPECT_EQ(seen, Place::home());
}

} // namespace
