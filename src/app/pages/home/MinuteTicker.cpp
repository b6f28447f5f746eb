/*
 * Runs a single-shot timer that is set again on each timeout from the clock's current reading, so
 * delays do not add up.
 */
#include "app/pages/home/MinuteTicker.h"

#include <algorithm>

namespace vitrel {

MinuteTicker::MinuteTicker(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Armed before the signal, so a slot that calls stop() leaves the timer stopped.
        arm();
        Q_EMIT ticked(m_clock());
    });
}

int MinuteTicker::msToNextMinute(const QDateTime& now) {
    const QTime t = now.toLocalTime().time();
    if (!t.isValid()) return 60000;
    return std::clamp(60000 - (t.second() * 1000 + t.msec()), 1, 60000);
}

void MinuteTicker::start() {
    if (!m_timer.isActive()) arm();
}

void MinuteTicker::stop() {
    m_timer.stop();
}

void MinuteTicker::arm() {
    m_timer.start(msToNextMinute(m_clock()));
}

} // namespace vitrel
