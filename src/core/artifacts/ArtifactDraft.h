#pragma once

#include "artifacts/Artifact.h"

#include <QString>

#include <optional>

namespace vitrel::ArtifactDraft {

struct Split {
    QString prose;
    std::optional<ArtifactSpec> spec;

    bool operator==(const Split&) const = default;
};

// Cuts the first ```vitrel fenced block out of a chat answer. The prose is the
// rest, trimmed; the spec is read from the block when it can be. A block whose
// body does not read is still removed.
Split split(const QString& answer);

// Reads a block's body leniently: headings, paragraphs, checks, tables and
// charts, cleaned, the empty ones dropped, at most the first 40 looked at.
// Absent when the body does not read or no block is left.
std::optional<ArtifactSpec> parse(const QString& body);

// The text trimmed at both ends, or absent when nothing is left.
std::optional<QString> cleaned(const std::optional<QString>& text);

} // namespace vitrel::ArtifactDraft
