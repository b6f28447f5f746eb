#pragma once

#include <QLabel>

namespace vitrel::kit {

// A wrapping plain-text label cut after a number of lines: the last line
// shown ends in "…" when the text goes on. `fullText()` keeps the whole text
// (it is also the accessible name and the tooltip when cut).
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    void setMaxLines(int maxLines);
    int maxLines() const { return m_maxLines; }

    // The text as laid out in `width` pixels with `font`, cut after `maxLines`.
    static QString clamp(const QString& text, const QFont& font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    int m_maxLines;
    QString m_full;
};

} // namespace vitrel::kit
