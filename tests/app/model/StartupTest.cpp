#include "ModelFixture.h"

#include "report/ReportRoutine.h"

using namespace vitrel;
using namespace vitrel::test;

namespace {

class StartupTest : public ModelFixture {};

TEST_F(StartupTest, EmptyFolderGivesTheStartValues) {
    AppModel& m = make();
    EXPECT_EQ(m.place(), Place::home());
    EXPECT_TRUE(m.sessions().isEmpty());
    EXPECT_TRUE(m.artifacts().isEmpty());
    EXPECT_FALSE(m.activeID().has_value());
    EXPECT_EQ(m.model(), AdvisorModelKind::apple());
    ASSERT_FALSE(ReportRoutine::builtIns().empty());
    EXPECT_EQ(m.selectedRoutineID(), ReportRoutine::builtIns().front().id);
    EXPECT_EQ(m.listener().minimumIosVersion(), QStringLiteral("2.11.21"));
    EXPECT_EQ(m.appleNote(), QStringLiteral("Apple Intelligence is not available on this Mac."));
    EXPECT_TRUE(m.storeProblems().isEmpty());
}

} // namespace
