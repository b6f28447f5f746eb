#pragma once

#include "common/Result.h"
#include "report/writer/GenerationSchema.h"
#include "report/writer/GeneratedContent.h"
#include "report/records/ReportDraft.h"

#include <QList>
#include <QString>

#include <optional>

namespace vitrel {

// The typed report an on-device model fills by guided generation. Its records
// copy the report document's block records field for field, so a generated
// block is held as the document block of the same name, read as generated
// (nothing trimmed): `draft` applies the only changes.
using GenBlock = ReportBlock;

struct GenReport {
    QList<GenBlock> blocks;
    QString style;
    QString mood;

    bool operator==(const GenReport&) const = default;

    // The schema the model is given: the report, the block choice with one
    // {"type", "value"} wrapper per block name, and the block records.
    static GenerationSchema generationSchema();

    // Reads generated content. The first failing read ends the record with its
    // error; a failing element fails its whole list, and so the report.
    static Result<GenReport> read(const GeneratedContent& content);
    static Result<GenBlock> readBlock(const GeneratedContent& content);

    // The report document: every block converted in order, the schema id set,
    // no framing or look.
    ReportDraft draft() const;

    // A model's way of writing "no reference" (empty, "null", "none") read as
    // absent; otherwise the text without surrounding spaces and tabs.
    static std::optional<QString> optional(const std::optional<QString>& text);
};

} // namespace vitrel
