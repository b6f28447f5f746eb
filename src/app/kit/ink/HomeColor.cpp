/*
 * Returns fixed opaque colours and picks one for a rhythm mark. `mark` calls the same functions
 * pages can use directly, so changing an event's colour changes its marks too; sleep and gray come
 * from `HealthFormat` and `Design`.
 */
#include "app/kit/ink/HomeColor.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"

namespace vitrel::kit::HomeColor {

QColor ok() {
    return QColor::fromRgb(169, 216, 184);
}
QColor okStrong() {
    return QColor::fromRgb(93, 179, 127);
}
QColor low() {
    return QColor::fromRgb(243, 194, 126);
}
QColor lowStrong() {
    return QColor::fromRgb(232, 154, 60);
}
QColor lowInk() {
    return QColor::fromRgb(138, 82, 8);
}
QColor dot() {
    return QColor::fromRgb(47, 143, 91);
}
QColor workout() {
    return QColor::fromRgb(211, 63, 63);
}
QColor caffeine() {
    return QColor::fromRgb(122, 78, 34);
}
QColor session() {
    return QColor::fromRgb(232, 150, 46);
}
QColor checkin() {
    return QColor::fromRgb(59, 130, 196);
}
QColor sunlight() {
    return QColor::fromRgb(232, 177, 46);
}
QColor alcohol() {
    return QColor::fromRgb(142, 68, 173);
}

QColor mark(RhythmBoard::MarkKind kind) {
    using Kind = RhythmBoard::MarkKind;
    // With no default label, a compiler that checks enum switches can point out a kind added later
    // but not handled here.
    switch (kind) {
    case Kind::Workout:
        return workout();
    case Kind::Session:
        return session();
    case Kind::Caffeine:
        return caffeine();
    case Kind::Alcohol:
        return alcohol();
    case Kind::Checkin:
        return checkin();
    case Kind::Sunlight:
        return sunlight();
    case Kind::Asleep:
    case Kind::Awake:
        return HealthFormat::deep();
    case Kind::Other:
        break;
    }
    // Reached by `Other` and by a value outside the listed kinds.
    return Design::gray();
}

} // namespace vitrel::kit::HomeColor
