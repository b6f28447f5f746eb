#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "lab/LabExperiment.h"

#include <QString>

#include <vector>

namespace vitrel {

// lab.json: every Lab test, replaced whole on each save. Written compact with
// sorted keys and every "/" escaped.
class LabStore {
public:
    static inline const QString fileName = QStringLiteral("lab.json");

    LabStore(const QString& filePath, Clock clock);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        std::vector<LabExperiment> tests; // tombstones left out, file order kept
        QString error;                    // set when an unreadable file was moved aside
    };
    // The stored tests; none when the file is missing. A file that does not
    // read (one bad record is enough) is moved aside, never overwritten by the
    // next save, and `error` names the kept copy.
    Loaded load();

    // Writes the whole list atomically. A number that JSON cannot hold, or a
    // failed write, fails the save and leaves the previous file as it was.
    Result<void> save(const std::vector<LabExperiment>& tests);

    // The bytes `save` writes; absent when a number is not finite.
    static std::optional<QByteArray> encode(const std::vector<LabExperiment>& tests);

private:
    JsonFileStore<std::vector<LabExperiment>> m_file;
};

} // namespace vitrel
