#pragma once

// The corpus days of a send read from simdjson's DOM, for a reader that
// already holds the line's elements. Like PhoneRead.h, only readers include
// this header.

#include "phone/Corpus.h"

#include <simdjson.h>

#include <optional>
#include <vector>

namespace vitrel::CorpusRead {

// The day AdvisorDay::fromJson reads from the value Qt reads from the same
// text; absent where that fails (no object, no text "date"). Only for a value
// json::readsAsQt passes.
std::optional<AdvisorDay> day(simdjson::dom::element value);

// The days of an array, each read with `day`; the ones that fail are dropped,
// order kept.
std::vector<AdvisorDay> days(simdjson::dom::array array);

} // namespace vitrel::CorpusRead
