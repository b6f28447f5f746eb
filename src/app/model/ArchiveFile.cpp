/*
 * Builds and reads the archive's map of keys and texts, and words its size for display. `compose`
 * decodes the phone archive, lays the Lab tests and then the report entries over it, and encodes
 * the result; `labTests` takes the tests back out of such a map. The functions keep no state, and
 * failures come back as an empty optional or a failed Result.
 */
#include "app/model/ArchiveFile.h"

#include "common/Dates.h"
#include "lab/LabStore.h"
#include "stores/Archive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

namespace vitrel::ArchiveFile {

namespace {

// One decimal below ten of a unit and whole numbers above, as file sizes are
// usually written; kilobytes are always whole.
QString scaled(double value, const char* unit, int decimals) {
    const QLocale c = QLocale::c();
    QString digits = c.toString(value, 'f', decimals);
    // Trims "1.50" to "1.5" and "2.00" to "2". Whole numbers skip this, or "100" would shrink to
    // "1".
    if (decimals > 0) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    }
    return digits + QLatin1Char(' ') + QString::fromLatin1(unit);
}

} // namespace

// Units step by 1000, not 1024. Each step tests the rounded figure, so a size that would show as
// 1000 moves up a unit: 999,600 bytes round to 1000 KB and come out as "1 MB".
QString byteCount(qint64 bytes) {
    if (bytes <= 0) return QStringLiteral("Zero KB");
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" bytes");
    const double b = double(bytes);
    if (b < 1e6) {
        const double kb = std::round(b / 1e3);
        if (kb < 1000) return scaled(kb, "KB", 0);
    }
    if (b < 1e9) {
        const double mb = b / 1e6;
        if (std::round(mb * 10) / 10 < 1000) return scaled(mb, "MB", 1);
    }
    if (b < 1e12) {
        const double gb = b / 1e9;
        if (std::round(gb * 100) / 100 < 1000) return scaled(gb, "GB", 2);
    }
    return scaled(b / 1e12, "TB", 2);
}

QString summary(qint64 bytes, const std::optional<QString>& oldestDay) {
    const QString size = byteCount(bytes);
    // The year is cut from the first four characters, so the day text must begin with it.
    if (oldestDay)
        return QStringLiteral("Kept on this computer since ") + shortDay(*oldestDay) + QLatin1Char(' ') +
               oldestDay->left(4) + QStringLiteral(" \u00B7 ") + size + QLatin1Char('.');
    return QStringLiteral("Nothing kept yet (") + size + QStringLiteral(").");
}

std::optional<QString> labTestsText(const std::vector<LabExperiment>& tests) {
    const std::optional<QByteArray> bytes = LabStore::encode(tests);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

Result<QByteArray> compose(const QByteArray& phoneArchive, const std::vector<LabExperiment>& tests,
                           const std::map<QString, QString>& reportEntries) {
    std::optional<PhoneLibrary> map = decodeStringMap(phoneArchive);
    if (!map)
        return Result<QByteArray>::failure(
            QStringLiteral("The archive is not a map of storage keys and texts."));
    // Tests that cannot be encoded are left out without failing the export.
    if (!tests.empty())
        if (std::optional<QString> text = labTestsText(tests)) (*map)[labTestsKey] = *text;
    for (const auto& [key, text] : reportEntries)
        (*map)[key] = text;
    if (std::optional<QByteArray> bytes = encodeStringMap(*map)) return *bytes;
    return Result<QByteArray>::failure(QStringLiteral("The archive could not be written as JSON."));
}

// An empty array gives an empty list, which differs from the nullopt of a missing key.
std::optional<std::vector<LabExperiment>> labTests(const std::map<QString, QString>& entries) {
    const auto it = entries.find(labTestsKey);
    if (it == entries.end()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(it->second.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    std::vector<LabExperiment> tests;
    for (const QJsonValue& v : doc.array()) {
        Result<LabExperiment> test = LabExperiment::fromJson(v);
        // One unreadable test rejects the whole list, so a caller never gets part of it.
        if (!test) return std::nullopt;
        tests.push_back(std::move(test).value());
    }
    return tests;
}

} // namespace vitrel::ArchiveFile
