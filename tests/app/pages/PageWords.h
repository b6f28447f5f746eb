#pragma once

// The words of one page (or a part of it) read against the pixels under
// them, in the looks a person may run: light, dark, and a dark desktop whose
// cards are a lighter grey than the window (#3d3d3d, as some themes draw
// them), where the accent green lands at 3.1:1 unless it is moved.

#include "app/Palettes.h"
#include "app/WordPixels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::test {

inline std::vector<std::pair<const char*, QPalette>> everyLook() {
    return {{"light", lightPalette()}, {"dark", darkPalette()}, {"grey cards", greyCardPalette()}};
}

// Every word in `root` as it reads now; a failure for each that does not
// read (4.5:1, 3:1 when large).
inline std::vector<wordpixels::Reading> expectEveryWordReads(QWidget* root, const std::string& where) {
    const std::vector<wordpixels::Reading> read = wordpixels::readAll(root);
    for (const wordpixels::Reading& r : read)
        EXPECT_GE(r.ratio, r.needed) << where << ": \"" << r.word.text.toStdString() << "\" "
                                     << r.word.ink.name(QColor::HexArgb).toStdString() << " on "
                                     << r.ground.name().toStdString() << " (" << r.word.kind.toStdString()
                                     << ", " << r.word.pixelSize << " px)";
    EXPECT_GT(read.size(), 4u) << where << ": a walk that reads nothing proves nothing";
    return read;
}

// The reading of the first word drawn with exactly `text`.
inline std::optional<wordpixels::Reading> wordNamed(const std::vector<wordpixels::Reading>& read,
                                                    const QString& text) {
    for (const wordpixels::Reading& r : read)
        if (r.word.text == text) return r;
    return std::nullopt;
}

} // namespace vitrel::test
