#pragma once

// The ground a text lies on, read from a picture: what the badge walk and the
// word walk both measure an ink against.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <cmath>
#include <vector>

namespace vitrel::test {

// The commonest colour of `image` (32 bits a pixel) inside `area`, among the
// pixels `counted` takes: near shades are counted together (a gradient's
// ground changes across a word) and then averaged. Invalid when none counts.
template <typename Counted> QColor commonestColour(const QImage& image, const QRect& area, Counted counted) {
    QHash<int, std::vector<QRgb>> buckets;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = row[x];
            if (!counted(c)) continue;
            buckets[(qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3)].push_back(c);
        }
    }
    const std::vector<QRgb>* most = nullptr;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it)
        if (!most || it.value().size() > most->size()) most = &it.value();
    if (!most) return {};
    double r = 0, g = 0, b = 0;
    for (QRgb c : *most) {
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
    }
    const double n = double(most->size());
    return QColor(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

} // namespace vitrel::test
