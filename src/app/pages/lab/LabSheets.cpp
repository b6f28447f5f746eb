/*
 * Builds the four dialogs a test's page opens: adding a note, reading the receipt, comparing
 * repeated tries, and letting a model read the notes. The note and repeat sheets are laid out
 * once, in their constructors. The receipt and context sheets lay out a fixed frame, then fill a
 * scrolling column in rebuild(), which runs once at the end of construction and again on each
 * change signal they listen to. Input goes straight to a model or to the app, and the two rebuilt
 * sheets draw their columns from that state. Links to the page's model are weak or used only
 * during construction, so a sheet can outlive it.
 */
#include "app/pages/lab/LabSheets.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Panel.h"
#include "app/model/AppModel.h"
#include "app/model/LabContextModel.h"
#include "app/model/LabDetailModel.h"
#include "app/model/LabDetailText.h"
#include "app/pages/lab/LabDetailWidgets.h"
#include "app/pages/lab/LabWidgets.h"
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace vitrel {

using namespace lab;
namespace Text = LabDetailText;

namespace {

// A scroll area whose content is a column filling its width. Named, it takes
// the focus itself, so that the keyboard scrolls what it holds (text alone);
// unnamed, it holds controls: it takes none, and each reached with Tab
// scrolls into view.
QVBoxLayout* scrolled(QWidget* parent, QVBoxLayout* into, int spacing, Qt::ScrollBarPolicy policy,
                      const QString& name = {}) {
    auto* scroll = new QScrollArea(parent);
    if (name.isEmpty())
        kit::followKeyboardFocus(scroll);
    else
        scroll->setAccessibleName(name);
    // The content takes the view's width, so wrapping labels break their lines there. The
    // horizontal bar is off, and without this a wide content would be cut at the right with no way
    // to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(policy);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* col = new QVBoxLayout(content);
    // Room for the rings of the controls at the view's edges.
    col->setContentsMargins(kit::kFocusRoom, kit::kFocusRoom, 8, kit::kFocusRoom);
    col->setSpacing(spacing);
    // The layout is already on the content when it is handed over, which QScrollArea needs to size
    // it. The area then owns the content and all that callers add to the returned column.
    scroll->setWidget(content);
    // The stretch of 1 gives the area the height left over by the rows around it, so in a sheet of
    // fixed size the long part scrolls and the buttons stay in view.
    into->addWidget(scroll, 1);
    return col;
}

// The sheet's "Done": Return, and the same way out as Escape.
QPushButton* doneButton(QDialog* sheet) {
    auto* done = button(QStringLiteral("Done"), sheet);
    done->setObjectName(QStringLiteral("sheetDone"));
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::reject);
    return done;
}

// A sheet's frame: its name, window title and fixed size, a padded column,
// and the column's heading with the title in large bold type.
struct Frame {
    QVBoxLayout* column;
    QVBoxLayout* head;
};
// Both returned layouts belong to the sheet. The heading column is already inside the padded one,
// so what a caller adds to head stays under the title and above what it adds to column, in
// whichever order the two are filled.
Frame frame(QDialog* sheet, const QString& name, const QString& title, QSize size) {
    sheet->setObjectName(name);
    sheet->setWindowTitle(title);
    sheet->setFixedSize(size);
    auto* col = new QVBoxLayout(sheet);
    col->setContentsMargins(22, 22, 22, 22);
    col->setSpacing(14);
    auto* head = new QVBoxLayout;
    head->setSpacing(4);
    head->addWidget(label(title, styled(kit::TextStyle::Title2, QFont::Bold),
                          kit::Design::primary(sheet->palette()), false, sheet));
    col->addLayout(head);
    return {col, head};
}

} // namespace

// The same reply is turned into two texts: rich text with the citations styled for the eye, and
// plain text for a screen reader, which would otherwise be given the markup.
QLabel* citedLabel(const QString& reply, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Set outright, so that Qt does not guess from the content whether a reply is plain or rich.
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setOpenExternalLinks(false);
    l->setText(Text::citedHtml(reply));
    l->setAccessibleName(Text::citedPlain(reply));
    l->setFont(font);
    l->setWordWrap(true);
    // Works on a copy of the label's palette and changes only the role a QLabel draws its text in,
    // so the other colors stay as inherited.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// ---- Note sheet ----

LabNoteSheet::LabNoteSheet(LabDetailModel& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("noteSheet"));
    setWindowTitle(QStringLiteral("Add a note"));
    // Only the width is fixed: the height has to give way when the text box below grows.
    setFixedWidth(380);
    const QPalette pal = palette();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(12);
    col->addWidget(label(QStringLiteral("Add a note"), styled(kit::TextStyle::Headline),
                         kit::Design::primary(pal), false, this));
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(label(QStringLiteral("Day"), styled(kit::TextStyle::Callout), kit::Design::primary(pal),
                            false, this));
    // Today comes from the app's clock, turned to local time before the date is taken. At 23:30
    // UTC in a zone two hours ahead, the sheet offers the next day, the one the user is living in.
    auto* day = new QDateEdit(model.app().clock()().toLocalTime().date(), this);
    day->setObjectName(QStringLiteral("noteDay"));
    kit::nameValueControl(day, QStringLiteral("Day"));
    day->setCalendarPopup(true);
    day->setMaximumDate(model.app().clock()().toLocalTime().date()); // no later day
    day->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    dayRow->addWidget(day, 1);
    col->addLayout(dayRow);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("noteField"));
    text->setPlaceholderText(QStringLiteral("What happened?"));
    // A reader reads no placeholder: the box says what it asks by its name.
    text->setAccessibleName(QStringLiteral("What happened?"));
    // By default Tab types a tab character here, and the keyboard could not get from the box to
    // the buttons.
    text->setTabChangesFocus(true);
    // The height is counted in text lines plus a fixed rest: the frame at top and bottom and 8 px.
    // With a line of 16 px and a frame of 1 px the rest is 10, so the box starts at 3 * 16 + 10 =
    // 58 px and stops growing at 6 * 16 + 10 = 106 px.
    const int line = text->fontMetrics().lineSpacing();
    const int frame = 2 * text->frameWidth() + 8;
    text->setFixedHeight(3 * line + frame);
    // Grows from three lines to six as the text does.
    connect(text, &QPlainTextEdit::textChanged, text, [text, line, frame] {
        // A QPlainTextEdit's document gives its height in lines, not in pixels, so it can be
        // clamped as a line count. Two lines still give 3, four give 4, and nine give 6, from
        // where the box scrolls.
        const int lines = std::clamp(int(text->document()->size().height()), 3, 6);
        text->setFixedHeight(lines * line + frame);
    });
    col->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = button(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("noteCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* add = prominentButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("noteAdd"));
    // Return adds the note while the focus is outside the text box. Inside it, Return starts a new
    // line.
    add->setDefault(true);
    // The page's model is held weakly because it may be gone by the time of the click. The sheet
    // then closes without storing a note. The day and text fields are children of the sheet, so
    // their pointers hold for as long as it does.
    connect(add, &QPushButton::clicked, this, [this, model = QPointer<LabDetailModel>(&model), day, text] {
        if (model) model->addNote(day->date(), text->toPlainText());
        accept();
    });
    buttons->addWidget(add);
    col->addLayout(buttons);
}

// ---- Receipt sheet ----

LabReceiptSheet::LabReceiptSheet(LabDetailModel& model, QWidget* parent)
    : QDialog(parent), m_model(&model), m_app(model.app()), m_testID(model.testID()) {
    setObjectName(QStringLiteral("receiptSheet"));
    setWindowTitle(QStringLiteral("Receipt"));
    setFixedSize(720, 620);
    const QPalette pal = palette();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 22, 22, 22);
    col->setSpacing(14);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(label(QStringLiteral("Receipt"), styled(kit::TextStyle::Title2, QFont::Bold),
                            kit::Design::primary(pal), false, this));
    // Empty until the first rebuild(), which also sets it anew whenever the test's current receipt
    // changes.
    m_header =
        named(label(QString(), styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true, this),
              QStringLiteral("receiptHeader"));
    titles->addWidget(m_header);
    top->addLayout(titles, 1);
    auto* modes = new QButtonGroup(this);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    int index = 0;
    // The position in this list is the button's id in the group: 0 for the readable lines, 1 for
    // the raw text. The first starts checked, in step with m_raw, which starts as false.
    for (const char* name : {"Readable", "What a model sees"}) {
        auto* b = button(QLatin1String(name), this);
        b->setObjectName(index == 0 ? QStringLiteral("receiptReadable") : QStringLiteral("receiptRaw"));
        b->setCheckable(true);
        b->setChecked(index == 0);
        b->setFixedWidth(140);
        modes->addButton(b, index++);
        picker->addWidget(b);
    }
    kit::pickOneOf(modes->buttons());
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) { setRaw(id == 1); });
    top->addLayout(picker);
    col->addLayout(top);
    // The bar is kept on show, so the width the text wraps in is the same for a short and a long
    // receipt. The name makes the area itself take the keyboard focus.
    m_body = scrolled(this, col, 14, Qt::ScrollBarAlwaysOn, QStringLiteral("Receipt"));
    auto* bottom = new QHBoxLayout;
    auto* rerun = button(QStringLiteral("Re-run on today\u2019s data"), this);
    rerun->setObjectName(QStringLiteral("receiptRerun"));
    // Goes through the app with the copied id, not through the page's model, so it works even
    // after that model is gone. There is no direct redraw here: the sheet follows the app's change
    // signal instead.
    connect(rerun, &QPushButton::clicked, this, [this] { m_app.rerunLab(m_testID); });
    m_rerun = rerun;
    bottom->addWidget(rerun);
    bottom->addStretch(1);
    bottom->addWidget(doneButton(this));
    col->addLayout(bottom);
    connect(&m_app, &AppModel::labExperimentsChanged, this, &LabReceiptSheet::rebuild);
    // The first filling uses the same path as later changes. It has to come last, since rebuild()
    // writes to the header, the column and the re-run button made above.
    rebuild();
}

void LabReceiptSheet::setRaw(bool raw) {
    // Asking for the view already shown does nothing, which spares the column from being emptied
    // and built again.
    if (raw == m_raw) return;
    m_raw = raw;
    rebuild();
}

void LabReceiptSheet::rebuild() {
    // Either the page's model or the test itself can be gone. In both cases the sheet returns
    // before touching anything and keeps showing what it last drew.
    const std::optional<LabExperiment> test = m_model ? m_model->test() : std::nullopt;
    if (!test) return;
    const QPalette pal = palette();
    const LabResult result = m_model->result(*test);
    // Empty when the test has no current receipt. The header text is made from that too, and the
    // re-run button is hidden, as there is nothing to run again.
    const std::optional<LabReceiptRecord> current = LabFreeze::current(*test);
    // Both views come from this one text: the raw view shows it as it is, and the readable one
    // parses it into lines. They cannot drift apart in content.
    const QString receipt = m_app.labReceiptText(*test, result, false);
    m_header->setText(Text::receiptHeader(current));
    m_rerun->setVisible(current.has_value());
    // Only the scrolling column is emptied. The header and the re-run button sit outside it and
    // are updated in place.
    clear(m_body);
    // The column's content widget. New labels and panels are made as its children, so they scroll
    // with it and go when it goes.
    QWidget* host = m_body->parentWidget();
    if (m_raw) {
        auto* box = new kit::Panel(kit::Design::withOpacity(kit::Design::secondary(pal), 0.08), 8, host);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        QFont mono = styled(kit::TextStyle::Caption);
        // The style hint makes Qt pick some fixed-width font where no family of this name is
        // installed.
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        auto* raw =
            named(label(receipt, mono, kit::Design::primary(pal), true, box), QStringLiteral("receiptText"));
        raw->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(raw);
        m_body->addWidget(box);
        m_body->addWidget(label(QStringLiteral("This is all a model gets: no health samples, no other days."),
                                styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host));
    } else {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        QFont mono = styled(kit::TextStyle::Caption);
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        const std::vector<LabReceipt::Line> parsed = LabReceipt::parseLines(receipt);
        // The ids share one column, 90 px or as wide as the widest id: an id
        // is read whole or not at all.
        int idWidth = 90;
        // Measured over all lines before any row is made, because the rows share the result. If
        // the widest id takes 118 px, each id gets 120; if it takes 60, the column stays at 90.
        for (const LabReceipt::Line& line : parsed)
            idWidth = std::max(idWidth, QFontMetrics(mono).horizontalAdvance(line.id) + 2);
        for (const LabReceipt::Line& line : parsed) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 5, 0, 5);
            row->setSpacing(12);
            auto* id = named(label(line.id, mono, systemBlue(), false, host), QStringLiteral("receiptId"));
            // A fixed width in every row makes the texts start at the same place, 12 px after the
            // id column, though each row is a layout of its own.
            id->setFixedWidth(idWidth);
            row->addWidget(id, 0, Qt::AlignTop);
            row->addWidget(
                label(line.text, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, host), 1);
            lines->addLayout(row);
            lines->addWidget(kit::divider(host));
        }
        m_body->addLayout(lines);
    }
    if (!test->replies.empty()) {
        m_body->addWidget(label(QStringLiteral("What a model said about it"),
                                styled(kit::TextStyle::Headline), kit::Design::primary(pal), false, host));
        // Walks the replies from the last stored to the first, so the one added last stands on
        // top.
        for (auto it = test->replies.rbegin(); it != test->replies.rend(); ++it) {
            auto* box = new kit::Panel(kit::Design::withOpacity(kit::Design::secondary(pal), 0.06), 8, host);
            box->setObjectName(QStringLiteral("keptReply"));
            auto* inner = new QVBoxLayout(box);
            inner->setContentsMargins(10, 10, 10, 10);
            inner->setSpacing(3);
            auto* head = new QHBoxLayout;
            head->addWidget(label(Text::replyTitle(it->kind),
                                  styled(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(pal),
                                  false, box));
            head->addStretch(1);
            // A reply with shown unset is still listed here with its text. It is told apart by an
            // orange check line in place of the green one, and by the paler ink of the reply
            // below.
            head->addWidget(named(label(Text::replyCheck(it->shown), styled(kit::TextStyle::Caption),
                                        it->shown ? QColor(52, 168, 83) : orange(), false, box),
                                  QStringLiteral("replyCheck")));
            inner->addLayout(head);
            inner->addWidget(named(label(Text::replyMeta(*it), styled(kit::TextStyle::Caption),
                                         kit::Design::secondary(pal), true, box),
                                   QStringLiteral("replyMeta")));
            inner->addWidget(citedLabel(it->reply, styled(kit::TextStyle::Callout),
                                        it->shown ? kit::Design::primary(pal) : kit::Design::secondary(pal),
                                        box));
            m_body->addWidget(box);
        }
    }
    const std::vector<Text::HistoryRow> rows = Text::history(*test);
    // Without rows the heading is left out too, so an empty history leaves no trace in the sheet.
    if (!rows.empty()) {
        auto* history = new QVBoxLayout;
        history->setSpacing(6);
        history->addWidget(label(QStringLiteral("Receipt history"), styled(kit::TextStyle::Headline),
                                 kit::Design::primary(pal), false, host));
        for (const Text::HistoryRow& r : rows) {
            auto* row = new QHBoxLayout;
            row->addWidget(
                named(label(r.when, styled(kit::TextStyle::Callout), kit::Design::primary(pal), false, host),
                      QStringLiteral("historyWhen")));
            row->addStretch(1);
            row->addWidget(named(
                label(r.value, styled(kit::TextStyle::Callout), kit::Design::secondary(pal), false, host),
                QStringLiteral("historyValue")));
            history->addLayout(row);
        }
        m_body->addLayout(history);
    }
    // Takes the spare height, so that a short receipt stays at the top and its rows are not spread
    // over the view.
    m_body->addStretch(1);
}

// ---- Repeat sheet ----

LabRepeatSheet::LabRepeatSheet(LabDetailModel& model, const LabRepeat::Group& group, std::function<void()> again,
                               QWidget* parent)
    : QDialog(parent) {
    // Everything is drawn once from the group and model passed in. Nothing is connected to later
    // changes, so the sheet shows the tries as they were when it opened.
    const QPalette pal = palette();
    const auto [col, head] =
        frame(this, QStringLiteral("repeatSheet"), QStringLiteral("Same question, other tries"), QSize(760, 560));
    head->addWidget(
        label(group.line, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, this));
    head->addWidget(label(LabRepeat::rule(group.label), styled(kit::TextStyle::Caption),
                          kit::Design::secondary(pal), true, this));
    // Set up by hand, not through scrolled(), because this one scrolls sideways. The sheet's 760
    // px less two margins of 22 leave 716. Three cards of 220 with gaps of 14 take 688 and fit; a
    // fourth makes it 922, and the strip scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Tries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    const QString current = model.testID();
    for (const LabRepeat::Try& t : group.tries) {
        // The try carries its figures, but its metric and days are on the stored test, looked up
        // here by id. It stays empty when no stored test has that id, and the card is then drawn
        // from the try alone, without the strip of days.
        std::optional<LabExperiment> stored;
        for (const LabExperiment& e : model.app().labExperiments())
            if (e.id == t.id) {
                stored = e;
                break;
            }
        auto* card = new kit::Card(16, strip);
        card->setObjectName(QStringLiteral("tryColumn"));
        card->setFixedWidth(220);
        card->content()->setSpacing(8);
        auto* name = new QHBoxLayout;
        name->addWidget(label(Text::tryName(group, t.id), styled(kit::TextStyle::Headline),
                              kit::Design::primary(pal), false, card));
        if (Text::isThisTry(t, current))
            name->addWidget(
                named(label(QStringLiteral("this one"), styled(kit::TextStyle::Caption2, QFont::Bold),
                            kit::Design::accent(pal), false, card),
                      QStringLiteral("thisOne")));
        name->addStretch(1);
        card->content()->addLayout(name);
        card->content()->addWidget(
            label(Text::trySpan(t), styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, card));
        // With no stored test to ask, the deep metric stands in. It only decides how the two
        // middle values below are written.
        const LabMetric metric = stored ? stored->metric : LabMetric::deep;
        // The line compares two values, so it is left out unless both sides have one.
        if (t.metric.medianWithout && t.metric.medianWith)
            card->content()->addWidget(
                named(label(format(metric, *t.metric.medianWithout) + QStringLiteral(" without \u2192 ") +
                                format(metric, *t.metric.medianWith) + QStringLiteral(" with"),
                            styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, card),
                      QStringLiteral("tryMiddles")));
        // The numbers are put into the second piece before it is joined to the strength text, so a
        // percent sign in that text is not taken for a placeholder. Counts of 12 and 14 end the
        // line with "12 + 14 days".
        card->content()->addWidget(
            label(t.metric.strength() +
                      QStringLiteral(" \u00B7 %1 + %2 days").arg(t.metric.nWithout).arg(t.metric.nWith),
                  styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
        if (t.device)
            card->content()->addWidget(label(QStringLiteral("From ") + *t.device,
                                             styled(kit::TextStyle::Caption), kit::Design::secondary(pal),
                                             true, card));
        if (stored) {
            auto* mini = new MiniStrip(model.result(*stored).days, card);
            mini->setObjectName(QStringLiteral("miniStrip"));
            card->content()->addWidget(mini);
        }
        if (!t.versions.isEmpty())
            card->content()->addWidget(label(Text::versionsLine(t.versions.size()),
                                             styled(kit::TextStyle::Caption), kit::Design::secondary(pal),
                                             true, card));
        card->content()->addStretch(1);
        // Aligned to the top, each card keeps the height its own lines need and is not pulled to
        // the height of the tallest.
        row->addWidget(card, 0, Qt::AlignTop);
    }
    // Keeps one or two cards at the left when the strip is wider than they are.
    row->addStretch(1);
    scroll->setWidget(strip);
    col->addWidget(scroll, 1);
    if (!group.pairs.empty()) {
        auto* pairs = new QVBoxLayout;
        pairs->setSpacing(4);
        pairs->addWidget(label(QStringLiteral("Shared days"), styled(kit::TextStyle::Headline),
                               kit::Design::primary(pal), false, this));
        // A pair whose days overlap is written in orange, so that tries sharing data stand out
        // from the rest.
        for (const LabRepeat::Pair& p : group.pairs)
            pairs->addWidget(
                named(label(Text::pairLine(group, p), styled(kit::TextStyle::Callout),
                            Text::pairOverlaps(p) ? orange() : kit::Design::primary(pal), true, this),
                      QStringLiteral("pairLine")));
        col->addLayout(pairs);
    }
    col->addWidget(
        label(QStringLiteral("Tries are never added together. To combine them, start a new test on purpose."),
              styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, this));
    auto* buttons = new QHBoxLayout;
    auto* tryAgain = button(QStringLiteral("Try it again later"), this);
    tryAgain->setObjectName(QStringLiteral("repeatAgain"));
    // The callback is kept as a copy, since the caller's own is gone by the time of the click. The
    // sheet closes first, so what the callback opens does not come up beneath it. It has to be
    // callable: an empty std::function throws when called.
    connect(tryAgain, &QPushButton::clicked, this, [this, again] {
        reject();
        again();
    });
    buttons->addWidget(tryAgain);
    buttons->addStretch(1);
    buttons->addWidget(doneButton(this));
    col->addLayout(buttons);
}

// ---- Context sheet ----

LabContextSheet::LabContextSheet(LabDetailModel& detail, const LabExperiment& test, const LabResult& result,
                                 std::function<void(const QString&)> show, QWidget* parent)
    : QDialog(parent), m_detail(&detail), m_model(new LabContextModel(detail.app(), test, result, this)),
      m_show(std::move(show)) {
    // The sheet has a context model of its own, made as its child, so ticks and proposals last
    // just as long as the sheet. The page's model is held weakly beside it.
    const QPalette pal = palette();
    const auto [col, head] =
        frame(this, QStringLiteral("contextSheet"), QStringLiteral("Read my notes"), QSize(640, 600));
    head->addWidget(
        label(QStringLiteral("The model reads only the notes you tick and names one context with its dates. "
                             "This computer does any comparison, and nothing is left out until you say so."),
              styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true, this));
    // Worked out once from the test and result the sheet was opened with. It stands above the
    // scrolling column, and rebuild() leaves it as it is.
    const LabContext::Coverage coverage = LabContext::coverage(test, result);
    m_coverage =
        named(label(coverage.line(), styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, this),
              QStringLiteral("coverageLine"));
    head->addWidget(m_coverage);
    if (const std::optional<QString> warning = coverage.warning()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        row->addWidget(symbol(QStringLiteral("exclamationmark.triangle"), 11, orange(), this), 0, Qt::AlignTop);
        row->addWidget(named(label(*warning, styled(kit::TextStyle::Caption), orange(), true, this),
                             QStringLiteral("coverageWarning")),
                       1);
        head->addLayout(row);
    }
    // Left unnamed because the column holds check boxes and buttons: the focus goes to them, and
    // the view follows it.
    m_body = scrolled(this, col, 12, Qt::ScrollBarAlwaysOn);
    auto* buttons = new QHBoxLayout;
    // Made without a title: rebuild() sets both its text and whether it can be pressed, from the
    // state of the two models.
    m_read = prominentButton(QString(), this);
    m_read->setObjectName(QStringLiteral("contextRead"));
    connect(m_read, &QPushButton::clicked, m_model, &LabContextModel::read);
    buttons->addWidget(m_read);
    buttons->addStretch(1);
    // Not made with doneButton(), as that would also set it as the dialog's default button for
    // Return.
    auto* done = button(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("sheetDone"));
    connect(done, &QPushButton::clicked, this, &QDialog::reject); // Escape closes it the same way
    buttons->addWidget(done);
    col->addLayout(buttons);
    connect(m_model, &LabContextModel::changed, this, &LabContextSheet::rebuild);
    // The page's model is listened to as well, because whether its language model is ready decides
    // if "Read" can be pressed.
    connect(&detail, &LabDetailModel::changed, this, &LabContextSheet::rebuild);
    rebuild();
}

void LabContextSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Called after the base class has handled the event, and on every show event, so the context
    // model can be told more than once that the sheet has appeared.
    m_model->appear();
}

void LabContextSheet::rebuild() {
    const QPalette pal = palette();
    const LabContextModel& m = *m_model;
    m_read->setText(Text::readTitle(m.reading(), m.proposal().has_value()));
    // Reading needs four things: no reading under way, at least one ticked note, a page model that
    // still exists, and that model being ready. The pointer is tested before it is used, so the
    // order of the last two matters.
    m_read->setEnabled(!m.reading() && !m.ticked().isEmpty() && m_detail && m_detail->modelReady());
    clear(m_body);
    QWidget* host = m_body->parentWidget();
    auto* notes = new QVBoxLayout;
    notes->setSpacing(6);
    for (const LabNote& note : Text::notesByDay(m.test().notes)) {
        auto* row = new QHBoxLayout;
        auto* box = new QCheckBox(host);
        box->setObjectName(QStringLiteral("noteTick"));
        box->setAccessibleName(kit::HealthFormat::day(note.date) + QStringLiteral(": ") + note.text);
        // The tick is restored from the model before the signal is connected, so redrawing the
        // list does not report back a change that nobody made. The day boxes below keep the same
        // order.
        box->setChecked(m.ticked().contains(note.id));
        // Copied for the handler, which runs long after the loop's note is gone.
        const QString id = note.id;
        connect(box, &QCheckBox::toggled, m_model, [this, id](bool on) { m_model->tick(id, on); });
        row->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(
            named(label(kit::HealthFormat::day(note.date) + QStringLiteral(" \u00B7 ") +
                            Text::sideTag(m.result(), note.date),
                        styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host),
                  QStringLiteral("noteSide")));
        texts->addWidget(
            label(note.text, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, host));
        row->addLayout(texts, 1);
        notes->addLayout(row);
    }
    m_body->addLayout(notes);
    // The card is there only while the model has a proposal. All its parts are children of the
    // card, so clearing the column takes them away together.
    if (const std::optional<LabContextProposal>& p = m.proposal()) {
        auto* card = new kit::Panel(kit::Design::withOpacity(systemBlue(), 0.06), 8, host);
        card->setObjectName(QStringLiteral("proposalCard"));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(8);
        inner->addWidget(
            named(label(p->label, styled(kit::TextStyle::Headline), kit::Design::primary(pal), true, card),
                  QStringLiteral("proposalLabel")));
        for (const LabContextDate& d : p->dates) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* box = new QCheckBox(kit::HealthFormat::day(d.date) + QStringLiteral(" \u00B7 ") +
                                          Text::sideTag(m.result(), d.date),
                                      card);
            box->setObjectName(QStringLiteral("dayKeep"));
            box->setFont(styled(kit::TextStyle::Callout));
            // Checked means the day is in the kept set, the days that will be left out of the
            // copy. Unticking one therefore keeps it in the comparison.
            box->setChecked(m.kept().contains(d.date));
            const QString day = d.date;
            connect(box, &QCheckBox::toggled, m_model, [this, day](bool on) { m_model->keep(day, on); });
            row->addWidget(box);
            // The quoted words from a note fill the rest of the row. Without them a stretch takes
            // their place, so the box stays at the left.
            if (d.fragment)
                row->addWidget(label(QStringLiteral("\u201C") + *d.fragment + QStringLiteral("\u201D"),
                                     styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true,
                                     card),
                               1);
            else
                row->addStretch(1);
            inner->addLayout(row);
        }
        if (p->unclear)
            inner->addWidget(label(QStringLiteral("Unclear: ") + *p->unclear, styled(kit::TextStyle::Caption),
                                   kit::Design::secondary(pal), true, card));
        if (p->test)
            inner->addWidget(label(QStringLiteral("A next test: ") + *p->test,
                                   styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
        auto* leaveRow = new QHBoxLayout;
        auto* leave = button(QStringLiteral("Leave these days out"), card);
        leave->setObjectName(QStringLiteral("contextLeaveOut"));
        // With every day unticked there is nothing to leave out, so no copy can be asked for.
        leave->setEnabled(!m.kept().isEmpty());
        connect(leave, &QPushButton::clicked, this, [this] {
            // No id means no copy was made, and the sheet stays open. With one, the sheet is
            // closed before the copy is shown, and the id is a local of this handler, so it stays
            // valid after accept().
            if (const std::optional<QString> id = m_model->leaveOut()) {
                accept();
                m_show(*id);
            }
        });
        leaveRow->addWidget(leave);
        leaveRow->addWidget(label(QStringLiteral("A new copy is made. This test stays as it is."),
                                  styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card),
                            1);
        inner->addLayout(leaveRow);
        // A notice only: it does not disable the button above, which depends on the kept days
        // alone.
        if (m.tooShort())
            inner->addWidget(
                named(label(QStringLiteral("Leaving these out leaves fewer than %1 days on a side.")
                                .arg(LabEngine::minimumPerSide),
                            styled(kit::TextStyle::Caption), orange(), true, card),
                      QStringLiteral("tooShort")));
        m_body->addWidget(card);
    }
    // Stands apart from the proposal's card, at the end of the column, and tells that a reading
    // ended without a usable context.
    if (m.failed())
        m_body->addWidget(named(
            label(QStringLiteral("No context this computer could check came back. Nothing was changed."),
                  styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true, host),
            QStringLiteral("contextFailed")));
    m_body->addStretch(1);
    // The notes made anew go before "Read" and "Done" under them.
    kit::tabInLayoutOrder(this);
}

} // namespace vitrel
