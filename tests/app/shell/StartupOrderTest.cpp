// The window's start with stored data: it paints before the stores are read,
// no phone is heard until they are, and the boards built from them follow on
// their own.
#include "WindowFixture.h"

#include "../../../bench/BenchLibrary.h"

#include <QFile>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// What the model held when the window first painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(AppModel& model) : m_model(model) {}
    bool seen = false;
    bool storesLoaded = true;
    size_t libraryKeys = 0;
    quint16 port = 0;
    bool boardsBuilt = true;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            storesLoaded = m_model.storesLoaded();
            libraryKeys = m_model.listener().library().size();
            port = m_model.listener().port();
            boardsBuilt = m_model.boards().token().has_value();
        }
        return false;
    }

private:
    AppModel& m_model;
};

class StartupOrderTest : public WindowFixture {};

TEST_F(StartupOrderTest, TheWindowPaintsBeforeTheStoredDataAndItsBoardsFollow) {
    const PhoneLibrary stored = bench::phoneWrittenLibrary(60, now.date());
    QFile file(path(QStringLiteral("library.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(libraryFile(stored)), libraryFile(stored).size());
    file.close();

    AppModel::Dependencies d = deps();
    d.listener.loadLater = true;
    model = std::make_unique<AppModel>(std::move(d));
    model->setBoardsInBackground(true);
    EXPECT_FALSE(model->storesLoaded());
    EXPECT_TRUE(model->listener().library().empty());

    MainWindow& w = open(false);
    FirstPaint paint(*model);
    w.installEventFilter(&paint);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The first boards come from the stores, built on a worker after the paint.
    const auto builtFromTheStores = [&] {
        const auto& token = model->boards().token();
        return model->storesLoaded() && token &&
               token->libraryRevision == model->listener().libraryRevision();
    };
    ASSERT_TRUE(QTest::qWaitFor(builtFromTheStores, 20'000));
    EXPECT_TRUE(paint.seen);
    EXPECT_FALSE(paint.storesLoaded);
    EXPECT_EQ(paint.libraryKeys, 0u);
    EXPECT_EQ(paint.port, 0) << "listening before the stores are read";
    EXPECT_FALSE(paint.boardsBuilt) << "boards of an empty library, before the stored one";
    EXPECT_TRUE(model->storesLoaded());
    EXPECT_EQ(model->listener().library().size(), stored.size());
    ASSERT_TRUE(model->boards().data());
    EXPECT_GE(model->boards().library().size(), stored.size());
    EXPECT_FALSE(model->boards().health().nights.empty());
    // The window's tasks start once the data is read, and the phone is heard.
    EXPECT_TRUE(w.tasksRunning());
    EXPECT_NE(model->listener().port(), 0);
}

} // namespace
