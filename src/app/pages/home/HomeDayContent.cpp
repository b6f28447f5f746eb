#include "app/pages/home/HomeDayContent.h"

#include <QWidget>

namespace vitrel {

QWidget* makeHomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent) {
    Q_UNUSED(home);
    Q_UNUSED(rhythm);
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("homeDayContent"));
    return content;
}

} // namespace vitrel
