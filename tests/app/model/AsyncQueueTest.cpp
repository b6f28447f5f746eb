#include "app/model/AsyncQueue.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace vitrel {
namespace {

// A step that reads a shared value, waits (as a model call would), then
// writes what it read plus one: interleaved, two steps lose one increment.
QCoro::Task<> step(AsyncQueue& queue, int& value, std::vector<int>& order, int name,
                   std::chrono::milliseconds wait) {
    AsyncQueue::Turn turn = co_await queue.next();
    order.push_back(name);
    const int read = value;
    co_await QCoro::sleepFor(wait);
    value = read + 1;
}

QCoro::Task<bool> releaseTwice(AsyncQueue& queue) {
    AsyncQueue::Turn turn = co_await queue.next();
    turn.release();
    turn.release();
    co_return turn.holds();
}

TEST(AsyncQueue, StepsRunOneAtATimeInTheOrderTheyAsked) {
    AsyncQueue queue;
    int value = 0;
    std::vector<int> order;
    auto a = step(queue, value, order, 1, 30ms);
    auto b = step(queue, value, order, 2, 1ms);
    auto c = step(queue, value, order, 3, 5ms);
    EXPECT_TRUE(queue.busy());
    EXPECT_EQ(queue.waiting(), 2u);
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCoro::waitFor(c);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.busy());
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(AsyncQueue, AReleasedTurnPassesOnOnceAndAFreeQueueAnswersAtOnce) {
    AsyncQueue queue;
    EXPECT_FALSE(QCoro::waitFor(releaseTwice(queue)));
    EXPECT_FALSE(queue.busy());

    // A waiter takes over the queue from the releasing turn; nobody slips in
    // between, even one asking while the handover is on its way.
    int value = 0;
    std::vector<int> order;
    auto holder = step(queue, value, order, 1, 10ms);
    auto waiter = step(queue, value, order, 2, 0ms);
    QCoro::waitFor(holder);
    EXPECT_TRUE(queue.busy());
    auto late = step(queue, value, order, 3, 0ms);
    QCoro::waitFor(waiter);
    QCoro::waitFor(late);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(value, 3);
}

} // namespace
} // namespace vitrel
