/*
 * Turns a snapshot of facts into the texts of the tray item and its menu, keeping no state and
 * never reading the app model. A missing fact drops its part, except the balance, whose absence
 * gets a row of its own.
 */
#include "app/shell/MenuBarMenu.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/format/SyncTime.h"
#include "common/Dates.h"

namespace vitrel::MenuBarMenu {

namespace {

// The first match wins. The pointer leads into `findings`, so it lasts only while that vector
// stays unchanged.
const Finding* first(const std::vector<Finding>& findings, const QString& id) {
    for (const Finding& f : findings)
        if (f.id == id) return &f;
    return nullptr;
}

} // namespace

QString title(std::optional<qint64> balance) {
    // Tests presence, not value: a balance of 0 still gives " 0".
    return balance ? QLatin1Char(' ') + QString::number(*balance) : QString();
}

QStringList lines(const MenuBarFacts& facts, const QLocale& locale) {
    QStringList out;
    if (!facts.balance) {
        out.append(QStringLiteral("Nothing from the iPhone yet"));
    } else {
        QString line = QStringLiteral("Balance ") + QString::number(*facts.balance);
        // With 72 and 65 the row reads "Balance 72 · usual 65"; without a balance the usual one is
        // not shown either.
        if (facts.usualBalance) line += QStringLiteral(" · usual ") + QString::number(*facts.usualBalance);
        out.append(line);
    }
    if (const Finding* night = first(facts.findings, QStringLiteral("night")))
        out.append(QStringLiteral("Sleep: ") + night->text);
    if (const Finding* recovery = first(facts.findings, QStringLiteral("recovery")))
        out.append(QStringLiteral("Recovery ") + recovery->text);
    if (facts.movement) {
        // The count is grouped by the locale, so 8432 reads "8,432" in US English, unlike the
        // plain digits of the balance.
        out.append(locale.toString(facts.movement->count) + QLatin1Char(' ') +
                   (facts.movement->pushes ? QStringLiteral("pushes") : QStringLiteral("steps")) +
                   QStringLiteral(" · ") + kit::HealthFormat::day(facts.movement->date));
    }
    const Finding* sentinel = first(facts.findings, QStringLiteral("sentinel"));
    // A sentinel finding at info severity adds no row.
    if (sentinel && sentinel->severity > Finding::Severity::info)
        out.append(QStringLiteral("Body signals: ") + sentinel->text);
    return out;
}

QString syncLine(const QString& updatedAt, const QString& statusLine, const QDateTime& now) {
    if (updatedAt.isEmpty()) return statusLine;
    return QStringLiteral("Last sync ") + kit::SyncTime::when(updatedAt, now) + QStringLiteral(" · ") +
           statusLine;
}

} // namespace vitrel::MenuBarMenu
