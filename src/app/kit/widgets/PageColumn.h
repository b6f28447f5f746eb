#pragma once

#include <QScrollArea>
#include <QString>

class QVBoxLayout;

namespace vitrel::kit {

// The scrolling column of a page: a scroll area over the wash whose content
// is one column of cards, at most `Frame::width` wide and centred in
// whatever width the window gives. Named "<name>Scroll", "<name>ScrollContent"
// and "<name>Column".
class PageColumn : public QScrollArea {
    Q_OBJECT
public:
    struct Frame {
        int width = 860;
        int side = 32; // left and right of the cards
        int top = 28;  // above and below them
        int spacing = 16;
        Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded;
        // What the column cannot fit into a narrow window scrolls into view.
        Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded;
    };

    PageColumn(const QString& name, Frame frame, QWidget* parent = nullptr);

    QWidget* column() const { return m_column; }
    QVBoxLayout* columnLayout() const { return m_columnLayout; }
    // The scrolled widget that holds the column and its side margins.
    QWidget* holder() const { return m_holder; }
    // A page whose column changes width with its view.
    void setColumnWidth(int width);
    // Takes the content out. Its widgets go on the next turn of the event
    // loop: a control of the old content may be what asked for the new one.
    void clear();
    // Centres the column again (after the content changed).
    void centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_holder = nullptr;
    QVBoxLayout* m_centre = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
};

} // namespace vitrel::kit
