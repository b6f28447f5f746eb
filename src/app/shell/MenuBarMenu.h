#pragma once

#include "home/Findings.h"
#include "phone/Corpus.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

// What the tray item shows, read off the app model when the menu opens.
struct MenuBarFacts {
    std::optional<qint64> balance;
    std::optional<qint64> usualBalance;
    std::vector<Finding> findings;
    std::optional<AdvisorCorpus::Movement> movement;
    QString updatedAt;  // the corpus's, empty before the first send
    QString statusLine; // the phone link's
};

// The texts of the tray item: pure, so the menu is a table of cases.
namespace MenuBarMenu {

// A space and the balance (" 72"), or empty without one.
QString title(std::optional<qint64> balance);
// The disabled data lines at the top of the menu, in order.
QStringList lines(const MenuBarFacts& facts, const QLocale& locale = QLocale::system());
// "Last sync <SyncTime::when> · <status>", or the status alone before the first send.
QString syncLine(const QString& updatedAt, const QString& statusLine, const QDateTime& now);

} // namespace MenuBarMenu

} // namespace vitrel
