#pragma once

#include <algorithm>
#include <cstdlib>

namespace vitrel::test {

// How far apart two hues lie on the colour wheel, in degrees (0–180).
inline int hueApart(int a, int b) {
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

} // namespace vitrel::test
