#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#endif

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace vitrel {

// Runs `work` on a pool thread and resumes the awaiting coroutine on its own
// thread with the result, so the window keeps painting meanwhile. `work` must
// own (or share immutably) everything it reads.
template <typename F> QCoro::Task<std::invoke_result_t<F>> onWorker(F work) {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

} // namespace vitrel
