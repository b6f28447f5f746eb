#pragma once

#include "report/records/ReportDraft.h"

#include <QString>

#include <optional>

namespace vitrel::ReportShell {

// The kind of picture a block draws: a chart its own chart kind, a comparison
// "pair", then-vs-now "split", a record badge "badge", one picture "picture";
// none for the blocks that draw no main picture.
std::optional<QString> chartFamily(const ReportBlock& block);

} // namespace vitrel::ReportShell
