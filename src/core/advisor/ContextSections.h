#pragma once

#include <QString>
#include <QStringList>

// The layout shared by the three roads of context selection.
namespace vitrel::ContextSelector::sections {

inline const QString noMatchingDays = QStringLiteral("No matching days in this window.");

// "QUESTION DATA" over the non-empty parts of the block, then "STANDING" over
// the standing text, each only when it has something to show.
inline QString extra(const QStringList& blockParts, const QString& standing) {
    QStringList block;
    for (const QString& part : blockParts)
        if (!part.isEmpty()) block << part;
    QStringList out;
    if (!block.isEmpty()) out << QStringLiteral("QUESTION DATA") << block.join(u'\n');
    if (!standing.isEmpty()) out << QStringLiteral("STANDING") << standing;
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

} // namespace vitrel::ContextSelector::sections
