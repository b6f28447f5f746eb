#include "lab/LabStore.h"

#include "common/Json.h"

#include <QJsonArray>

namespace vitrel {

LabStore::Loaded LabStore::load() {
    StoreFile::Read read = m_file.read();
    if (read.state == StoreFile::ReadState::Missing) return {};
    if (read.state == StoreFile::ReadState::Unreadable) return {{}, read.error};

    const auto parsed = json::parse(read.bytes);
    if (!parsed || !parsed->isArray()) return {{}, m_file.setAside()};
    Loaded out;
    for (const QJsonValue& v : parsed->toArray()) {
        auto test = LabExperiment::fromJson(v);
        if (!test) return {{}, m_file.setAside()};
        if (!test->deleted) out.tests.push_back(std::move(test).value());
    }
    return out;
}

std::optional<QByteArray> LabStore::encode(const std::vector<LabExperiment>& tests) {
    QJsonArray list;
    for (const LabExperiment& t : tests)
        list.append(t.toJson());
    const auto bytes = json::writeCompact(list);
    if (!bytes) return std::nullopt;
    return json::escapeSlashes(*bytes);
}

Result<void> LabStore::save(const std::vector<LabExperiment>& tests) {
    const auto bytes = encode(tests);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral(": a number in it cannot be written."));
    return m_file.write(*bytes);
}

} // namespace vitrel
