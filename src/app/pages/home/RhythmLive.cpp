/*
 * Turns a rhythm board and an instant into the 24-hour window that is shown. live first decides
 * whether the board is today's, and that one answer, nowHour, steers which marks are kept and
 * which day each hour is read from. Sorting comes last, on the kept marks alone.
 */
#include "app/pages/home/RhythmLive.h"

#include "app/pages/home/LocalClock.h"

#include <algorithm>
#include <cmath>

namespace vitrel::Rhythm {

namespace {

using Mark = RhythmBoard::Mark;
using MarkKind = RhythmBoard::MarkKind;

std::optional<double> at(const RhythmBoard::Hourly& list, size_t h) {
    return h < list.size() ? list[h] : std::nullopt;
}

// The current hour and those before it from the board day, the hours after it
// from the day before; on a stale board every hour from the board day.
RhythmBoard::Hourly window(const RhythmBoard::Hourly& day, const RhythmBoard::Hourly& before,
                           std::optional<double> nowHour) {
    // At nowHour 14.5 current is 14: hours 0 to 14 come from day, 15 to 23 from before.
    RhythmBoard::Hourly out(24);
    const auto current = nowHour ? std::optional<size_t>(size_t(std::trunc(*nowHour))) : std::nullopt;
    for (size_t h = 0; h < 24; ++h)
        out[h] = current && h > *current ? at(before, h) : at(day, h);
    return out;
}

// A bedtime of the board's day stays even when its hour is past now, since markKey counts it to
// the evening before.
bool kept(const Mark& mark, std::optional<double> nowHour) {
    if (!nowHour) return !mark.before;
    if (mark.before) return mark.hour > *nowHour;
    return mark.hour <= *nowHour || mark.kind == MarkKind::Asleep;
}

} // namespace

double markKey(const Mark& mark) {
    // A bedtime at 23.5 becomes -0.5 and so sorts ahead of a mark at 7.
    if (mark.before || (mark.kind == MarkKind::Asleep && mark.hour >= 12)) return mark.hour - 24;
    return mark.hour;
}

void sortMarks(std::vector<Mark>& marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return markKey(a) < markKey(b); });
}

RhythmLive live(const RhythmBoard& board, const QDateTime& now) {
    RhythmLive out;
    if (LocalClock::dayKey(now) == board.date) out.nowHour = LocalClock::hour(now);
    for (const Mark& mark : board.marks)
        if (kept(mark, out.nowHour)) out.marks.push_back(mark);
    out.heart = window(board.heart, board.heartBefore, out.nowHour);
    out.steps = window(board.steps, board.stepsBefore, out.nowHour);
    out.energy = window(board.energy, board.energyBefore, out.nowHour);
    sortMarks(out.marks);
    return out;
}

} // namespace vitrel::Rhythm
