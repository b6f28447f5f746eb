/*
 * Converts the list of Lab tests to and from the bytes of one JSON file and leaves the file
 * handling to JsonFileStore.
 */
#include "lab/LabStore.h"

#include "common/Json.h"

#include <QJsonArray>

namespace vitrel {

LabStore::LabStore(const QString& filePath, Clock clock)
    : m_file(filePath, std::move(clock), [](const QByteArray& bytes) {
          auto tests = json::decodeRecords<std::vector<LabExperiment>>(bytes, &LabExperiment::fromJson);
          // Deleted tests are dropped on reading, so saving the loaded list again removes them
          // from the file too.
          if (tests) std::erase_if(*tests, [](const LabExperiment& t) { return t.deleted; });
          return tests;
      }) {}

LabStore::Loaded LabStore::load() {
    auto loaded = m_file.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

std::optional<QByteArray> LabStore::encode(const std::vector<LabExperiment>& tests) {
    QJsonArray list;
    for (const LabExperiment& t : tests)
        list.append(t.toJson());
    const auto bytes = json::writeCompact(list);
    if (!bytes) return std::nullopt;
    return json::escapeSlashes(*bytes);
}

// Encoding comes before the write, so a list that cannot be encoded never touches the existing
// file.
Result<void> LabStore::save(const std::vector<LabExperiment>& tests) {
    const auto bytes = encode(tests);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral(": a number in it cannot be written."));
    return m_file.file().write(*bytes);
}

} // namespace vitrel
