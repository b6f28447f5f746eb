// A wait for a signal with a timeout outlives whatever happens around it: a
// signal emitted twice, a timeout just after the signal, a sender destroyed
// mid-wait, a waiting coroutine torn down. The program runs under the address
// sanitizer: a slot reaching into a gone wait fails it.
#include "common/SignalWait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

using namespace vitrel;
using namespace std::chrono_literals;
using End = SignalWait::End;

namespace {

// A coroutine whose frame the test owns: destroying the probe while it is
// suspended tears the wait down with it.
struct Probe {
    struct promise_type {
        Probe get_return_object() { return Probe{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit Probe(std::coroutine_handle<promise_type> h) : handle(h) {}
    Probe(Probe&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Probe(const Probe&) = delete;
    ~Probe() {
        if (handle) handle.destroy();
    }
    bool done() const { return handle.done(); }
    std::coroutine_handle<promise_type> handle;
};

// Waits for one change of the sender's object name, twice in a row when asked.
Probe waitForName(const QObject* sender, std::chrono::milliseconds timeout, std::vector<End>& ends,
                  int times = 1) {
    for (int i = 0; i < times; ++i)
        ends.push_back(co_await SignalWait(sender, &QObject::objectNameChanged, timeout));
}

bool settle(const std::vector<End>& ends, std::size_t count) {
    return QTest::qWaitFor([&] { return ends.size() >= count; }, 5000);
}

} // namespace

TEST(SignalWait, ASignalEmittedTwiceInOnePassEndsTheWaitOnce) {
    QObject sender;
    std::vector<End> ends;
    auto probe = std::make_unique<Probe>(waitForName(&sender, 60s, ends));
    sender.setObjectName(QStringLiteral("a"));
    sender.setObjectName(QStringLiteral("b"));
    EXPECT_TRUE(ends.empty()) << "never resumed inside the emission";
    ASSERT_TRUE(settle(ends, 1));
    EXPECT_TRUE(probe->done());
    probe.reset(); // the wait is gone before the rest of the pass runs
    sender.setObjectName(QStringLiteral("c"));
    QTest::qWait(20);
    EXPECT_EQ(ends, std::vector<End>{End::signalled});
}

TEST(SignalWait, EachWaitSeesOnlyTheEmissionsAfterItBegan) {
    QObject sender;
    std::vector<End> ends;
    Probe probe = waitForName(&sender, 60s, ends, 2);
    sender.setObjectName(QStringLiteral("a"));
    sender.setObjectName(QStringLiteral("b")); // before the second wait began: not its signal
    ASSERT_TRUE(settle(ends, 1));
    QTest::qWait(20);
    EXPECT_EQ(ends.size(), 1u);
    sender.setObjectName(QStringLiteral("c"));
    ASSERT_TRUE(settle(ends, 2));
    EXPECT_EQ(ends, (std::vector<End>{End::signalled, End::signalled}));
    EXPECT_TRUE(probe.done());
}

TEST(SignalWait, ATimeoutEndsTheWaitAndALaterSignalIsIgnored) {
    QObject sender;
    std::vector<End> ends;
    Probe probe = waitForName(&sender, 10ms, ends);
    ASSERT_TRUE(settle(ends, 1));
    sender.setObjectName(QStringLiteral("late"));
    QTest::qWait(20);
    EXPECT_EQ(ends, std::vector<End>{End::timedOut});
}

TEST(SignalWait, ASenderDestroyedMidWaitEndsItAtOnce) {
    const struct {
        const char* name;
        std::chrono::milliseconds timeout;
    } rows[] = {{"with a timeout", 60s}, {"without one", -1ms}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sender = std::make_unique<QObject>();
        std::vector<End> ends;
        Probe probe = waitForName(sender.get(), row.timeout, ends);
        sender.reset();
        ASSERT_TRUE(settle(ends, 1));
        EXPECT_EQ(ends, std::vector<End>{End::senderGone});
    }
}

TEST(SignalWait, NoSenderEndsTheWaitWithoutSuspending) {
    std::vector<End> ends;
    Probe probe = waitForName(nullptr, 60s, ends);
    EXPECT_TRUE(probe.done());
    EXPECT_EQ(ends, std::vector<End>{End::senderGone});
}

// The coroutine destroyed while it waits: the signal, the sender's end and
// the timeout that follow reach nothing.
TEST(SignalWait, AWaitTornDownWithItsCoroutineLeavesNothingBehind) {
    auto sender = std::make_unique<QObject>();
    std::vector<End> ends;
    {
        Probe probe = waitForName(sender.get(), 5ms, ends);
        sender->setObjectName(QStringLiteral("a")); // its resume is queued when the frame goes
    }
    { Probe probe = waitForName(sender.get(), 5ms, ends); }
    sender->setObjectName(QStringLiteral("b"));
    QTest::qWait(30);
    sender.reset();
    QTest::qWait(10);
    EXPECT_TRUE(ends.empty());
}
