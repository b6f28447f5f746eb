#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace vitrel::ReportShell {

// The narrative framings of a report page, in the order models are offered them.
inline const QStringList framings{QStringLiteral("progress"), QStringLiteral("contrast"),
                                  QStringLiteral("consistency"), QStringLiteral("exception"),
                                  QStringLiteral("recovery")};

// A report page's visual look. The page shell chooses it; the report document
// only carries it, so the next run of the routine can stay close to it.
struct Look {
    QString hero;
    QString chart;
    QString framing;
    QString illustration;

    bool operator==(const Look&) const = default;

    // How many of the four fields differ from the other look (0 to 4).
    int changes(const Look& from) const;

    QJsonObject toJson() const;
};

} // namespace vitrel::ReportShell
