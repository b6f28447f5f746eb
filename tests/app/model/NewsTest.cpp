// The news the app model tells the window, which tells a reader wherever the
// keyboard is: each once, in the words a person reads, at the moment it
// comes.
#include "ModelFixture.h"

#include <QSignalSpy>
#include <QString>
#include <QStringList>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class NewsTest : public ModelFixture {
protected:
    QStringList told(const QSignalSpy& spy) const {
        QStringList out;
        for (const QList<QVariant>& args : spy)
            out << args.value(0).toString();
        return out;
    }
};

} // namespace

// A failed save is news as it fails; failing again as it failed before is
// not (every edit of a field saves), a save that goes through says nothing,
// and a failure after it is news again.
TEST_F(NewsTest, AFailedSaveIsToldOnceUntilASaveGoesThrough) {
    AppModel& m = make();
    QSignalSpy news(&m, &AppModel::news);
    const QString failed = QStringLiteral("Your Lab tests could not be saved: Could not save lab.json.");
    const QString other = QStringLiteral("Your reports could not be saved: Could not save reports.json.");
    m.setSaveMessage(failed);
    m.setSaveMessage(failed);
    EXPECT_EQ(told(news), QStringList{failed});
    m.setSaveMessage(other);
    m.setSaveMessage(std::nullopt);
    m.setSaveMessage(failed);
    EXPECT_EQ(told(news), (QStringList{failed, other, failed}));
}

// A question sent with a cloud model whose key is missing: the key is asked
// for, once, in the words the chat shows; a key that cannot be kept is news too.
TEST_F(NewsTest, ASendThatNeedsAKeyAndAKeyThatCannotBeSavedAreTold) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::anthropic());
    m.setPlace(Place::chat(m.newChat()));
    QSignalSpy news(&m, &AppModel::news);
    m.setDraft(QStringLiteral("How did I sleep?"));
    QCoro::waitFor(m.sendAsk());
    ASSERT_TRUE(m.showKeyField());
    EXPECT_EQ(told(news), QStringList{AppModel::kAddKeyBanner});

    keyring->failWith = KeyringReply::Status::Failed;
    m.setKeyDraft(QStringLiteral("sk-test"));
    EXPECT_FALSE(QCoro::waitFor(m.saveKey()));
    ASSERT_TRUE(m.banner());
    EXPECT_EQ(told(news), (QStringList{AppModel::kAddKeyBanner, *m.banner()}));
}
