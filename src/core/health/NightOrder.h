#pragma once

#include "common/Text.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace vitrel {

// The first `keep` records of `records`, newest first by their `date`, with
// earlier order breaking ties (the result of a stable sort, without sorting
// more than is kept).
template <typename T>
std::vector<std::reference_wrapper<const T>>
newestFirst(const std::vector<std::reference_wrapper<const T>>& records, size_t keep) {
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const size_t n = std::min(keep, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(), [&](size_t a, size_t b) {
        const QString& da = records[a].get().date;
        const QString& db = records[b].get().date;
        if (!textEqual(da, db)) return textLess(db, da);
        return a < b;
    });
    std::vector<std::reference_wrapper<const T>> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(records[order[i]]);
    return out;
}

} // namespace vitrel
