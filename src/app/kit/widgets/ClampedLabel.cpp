/*
 * Keeps the full text apart from the text the label displays, and works out the displayed one
 * again whenever the text, the line limit or the width changes. All three paths meet in
 * relayout(), which asks clamp() for the cut text.
 */
#include "app/kit/widgets/ClampedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

namespace vitrel::kit {

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The preferred width is ignored, so a long text cannot widen the layout round it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setMaxLines(int maxLines) {
    if (maxLines == m_maxLines) return;
    m_maxLines = maxLines;
    relayout();
}

void ClampedLabel::setFullText(const QString& text) {
    m_full = text;
    setAccessibleName(text);
    relayout();
}

QString ClampedLabel::clamp(const QString& text, const QFont& font, int width, int maxLines) {
    // A limit of zero or less means no cut at all.
    if (width <= 0 || maxLines <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The last permitted line takes everything from its start onwards, so eliding shows
        // whether text is left over. With a limit of 2, the second line gets here with one line
        // already stored.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            const QString elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            cut = elided != rest;
            lines << elided;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (!cut) return text;
    return lines.join(QLatin1Char('\n'));
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // A change of height alone cannot move a line break.
    if (event->size().width() != event->oldSize().width()) relayout();
}

void ClampedLabel::relayout() {
    const int width = contentsRect().width();
    // Before the label has a usable width, 200 pixels stand in for it.
    const QString shown = clamp(m_full, font(), width > 0 ? width : 200, m_maxLines);
    if (shown != text()) setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

} // namespace vitrel::kit
