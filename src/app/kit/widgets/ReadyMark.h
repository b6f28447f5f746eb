#pragma once

#include <QString>
#include <QWidget>

namespace vitrel::kit {

// "Report ready": a report asked for with "Run now" that finished while the
// person was elsewhere, waiting for them to open it. A dot and the words in
// the accent, in the shade of it that reads on what lies under them. It only
// says so: the way to open the report stands beside it.
class ReadyMark : public QWidget {
    Q_OBJECT
public:
    static QString text() { return QStringLiteral("Report ready"); }
    explicit ReadyMark(QWidget* parent = nullptr);
};

} // namespace vitrel::kit
