#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The layout of the health text the context roads write and the prompt fitter
// reads back: the lines, then "QUESTION DATA" and "STANDING" sections.
namespace vitrel::ContextSections {

inline const QString questionDataHeading = QStringLiteral("QUESTION DATA");
inline const QString standingHeading = QStringLiteral("STANDING");
inline const QString noMatchingDays = QStringLiteral("No matching days in this window.");

// "QUESTION DATA" over the non-empty parts of the block, then "STANDING" over
// the standing text, each only when it has something to show.
inline QString extra(const QStringList& blockParts, const QString& standing) {
    QStringList block;
    for (const QString& part : blockParts)
        if (!part.isEmpty()) block << part;
    QStringList out;
    if (!block.isEmpty()) out << questionDataHeading << block.join(u'\n');
    if (!standing.isEmpty()) out << standingHeading << standing;
    return out.join(u'\n');
}

// The extra text below the lines, after an empty line when there are lines.
inline void append(QStringList& lines, const QString& extraText) {
    if (extraText.isEmpty()) return;
    if (!lines.isEmpty()) lines << QString();
    lines << extraText;
}

inline QString profileLine(const QString& profile) {
    return profile.isEmpty() ? QString() : QStringLiteral("PROFILE: ") + profile;
}

// A sectioned health text read back: the lines before the first heading, those
// under "QUESTION DATA" and those under "STANDING", each trimmed.
struct Parts {
    QString lead;
    QString questionData;
    QString standing;

    bool operator==(const Parts&) const = default;
};

// Absent when no line is exactly "QUESTION DATA" or "STANDING".
std::optional<Parts> split(const QString& text);

} // namespace vitrel::ContextSections
