#pragma once

#include "app/kit/widgets/PageColumn.h"
#include "app/kit/widgets/PageToolbar.h"
#include "app/kit/widgets/VitrelWash.h"

#include <QScrollArea>
#include <QString>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace vitrel::kit {

// The frame of a health page over the shared wash: a header row with the
// page's title and "Open corpus file" (or a row of the page's own), then
// either the page's empty state (a symbol, a title and a description,
// centred) or a scrolling column of cards, by default at most 860 wide with 32
// left and right and 28 above and below, centred in the window. A list may
// stand beside the column behind a vertical rule. A page fills the column in
// `build`; the frame calls it when the page is made, when `scheduleBuild` asks
// (once per turn of the event loop, however often it is asked) and when the
// palette changes, since the cards take their colours when they are made.
// Never on a paint or a hover. A new build keeps the reader where they were,
// unless the page asks to start at the top.
class HealthPage : public VitrelWash {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 860;
    static constexpr int kSideMargin = 32;
    static constexpr int kTopMargin = 28;
    static constexpr int kSpacing = 16;

    struct EmptyText {
        QString symbol;
        QString title;
        QString description;
    };
    // How a page sets its frame out.
    struct Look {
        PageColumn::Frame frame;
        PageToolbar::Tool tool;
        bool rule = false; // a line under the header row
    };

    // `name` prefixes the object names of the frame's parts ("bmiScroll"). An
    // empty text without a title: no empty state of the frame's (the page has
    // its own, or always a column).
    HealthPage(const QString& name, const QString& title, EmptyText empty, QWidget* parent = nullptr);
    HealthPage(const QString& name, const QString& title, EmptyText empty, Look look,
               QWidget* parent = nullptr);

    // A page's empty state: the symbol, the title and the description,
    // centred. Named "<name>Empty" and "<name>EmptyTitle".
    static QWidget* emptyState(const QString& name, const EmptyText& text, QWidget* parent);

    bool showsEmptyState() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* column() const { return m_scroll->column(); }
    // How many times the content was built (tests and benchmarks read it).
    quint64 builds() const { return m_builds; }

public Q_SLOTS:
    // Builds the content again now.
    void rebuild();
    // Builds it again on the next turn of the event loop.
    void scheduleBuild();

Q_SIGNALS:
    // "Open corpus file" was chosen.
    void openCorpusFile();

protected:
    // Fills `column()` and returns true, or returns false for the empty state.
    virtual bool build(QVBoxLayout* column) = 0;
    // Whether what is on screen is what a build would make now: a scheduled
    // build is then left out.
    virtual bool upToDate() const { return false; }

    PageColumn* pageColumn() const { return m_scroll; }
    const PageToolbar& toolbar() const { return m_toolbar; }
    // Puts a header row of the page's own in place of the title and "Open corpus file".
    void setToolbar(QWidget* bar);
    // Puts another empty state in place of the one made from the empty text.
    void setEmptyState(QWidget* empty);
    // A panel beside the column (Qt::LeftEdge or Qt::RightEdge) behind a
    // vertical rule; returns the holder of both, to show or hide them. One
    // `withEmptyState` goes with the column: the empty state takes its place.
    QWidget* addSide(QWidget* panel, Qt::Edge edge, bool withEmptyState);
    // From `build`: the new content starts at the top.
    void startAtTop() { m_toTop = true; }

    void changeEvent(QEvent* event) override;

private:
    QString m_name;
    PageToolbar m_toolbar;
    QVBoxLayout* m_frame = nullptr;
    QHBoxLayout* m_row = nullptr;
    QHBoxLayout* m_content = nullptr;
    QStackedWidget* m_body = nullptr;
    PageColumn* m_scroll = nullptr;
    bool m_pending = false;
    bool m_building = false;
    bool m_toTop = false;
    int m_keepAt = 0; // the offset to go back to after a build
    quint64 m_builds = 0;
};

} // namespace vitrel::kit
