#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace vitrel {

// One tick at the start of every wall-clock minute, read from an injectable
// clock, for the views that show "now". It runs only while started: the day
// view stops it while it is hidden.
class MinuteTicker : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit MinuteTicker(Clock clock, QObject* parent = nullptr);

    // Milliseconds from `now` to the start of the next minute, 1 to 60000.
    static int msToNextMinute(const QDateTime& now);

    QDateTime now() const { return m_clock(); }
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void ticked(const QDateTime& now);

private:
    void arm();

    Clock m_clock;
    QTimer m_timer;
};

} // namespace vitrel
