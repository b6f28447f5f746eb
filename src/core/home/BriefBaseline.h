#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "home/Findings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// What the home brief counts as new: the finding signatures as they stand now
// and as they stood before the latest change of the findings.
struct BriefBaseline {
    std::map<QString, QString> current;  // finding id -> signature
    std::map<QString, QString> previous; // the same, before the latest change

    bool operator==(const BriefBaseline&) const = default;

    // The baseline moved to these findings (this one is unchanged). Findings that
    // match `current` leave it as it is, so a line stays new until the next real
    // change; of two findings with one id, the first one's signature counts.
    BriefBaseline advanced(const std::vector<Finding>& findings) const;

    // Ids and signatures come from the phone: texts that differ only in their
    // Unicode composition are one id (or one signature). The map with both in
    // composed form, the first of two equal ids kept.
    static std::map<QString, QString> canonical(const std::map<QString, QString>& signatures);

    // {"current":{id:signature,...},"previous":{...}}
    QJsonObject toJson() const;
    // Both members are required, each an object of texts; anything else fails.
    static std::optional<BriefBaseline> fromJson(const QJsonValue& value);
};

// brief-baseline.json in the data folder, replaced whole on every save.
class BriefBaselineStore {
public:
    BriefBaselineStore(const QString& dataFolder, Clock clock);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        BriefBaseline baseline;
        QString error; // set when an unreadable file was moved aside
    };
    // The stored baseline; the empty one when the file is missing or does not
    // read. A file that does not read is moved aside (never overwritten) and
    // named in `error`.
    Loaded load();

    // Atomic whole-file write; on failure the previous file stays.
    Result<void> save(const BriefBaseline& baseline);

    // Deletes the file (forgetting the local files); a missing file is no error.
    Result<void> remove();

private:
    JsonFileStore<BriefBaseline> m_file;
};

} // namespace vitrel
