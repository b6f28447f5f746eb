#pragma once

#include "common/Numbers.h"
#include "home/HomeDay.h"

#include <optional>
#include <vector>

// Small readers over lists of home days, shared by the scores, notes and facts.
namespace vitrel::HomeValues {

using Field = std::optional<double> HomeDay::*;

// The present values of a field, in the days' order.
inline std::vector<double> values(const std::vector<HomeDay>& days, Field field) {
    std::vector<double> out;
    for (const HomeDay& d : days)
        if (d.*field) out.push_back(*(d.*field));
    return out;
}

// The present values greater than 0.
inline std::vector<double> positive(const std::vector<HomeDay>& days, Field field) {
    std::vector<double> out;
    for (const HomeDay& d : days)
        if (d.*field && *(d.*field) > 0) out.push_back(*(d.*field));
    return out;
}

// Every entry of a list field, pooled over the days.
inline std::vector<double> pooled(const std::vector<HomeDay>& days, std::vector<double> HomeDay::*field) {
    std::vector<double> out;
    for (const HomeDay& d : days)
        out.insert(out.end(), (d.*field).begin(), (d.*field).end());
    return out;
}

inline double sum(const std::vector<double>& xs) {
    double s = 0;
    for (double x : xs)
        s += x;
    return s;
}

} // namespace vitrel::HomeValues
