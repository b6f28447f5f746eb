#pragma once

#include "app/model/LabDraft.h"
#include "lab/LabChange.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace vitrel {

class LabPageModel;

// The four-step wizard that turns the Lab page's draft into a stored test:
// the bar of step titles, the current step beside the plan card, and the
// navigation bar. Every control writes straight into the page's draft; only
// the last step's buttons store a test.
class LabWizard : public QWidget {
    Q_OBJECT
public:
    // The wizard's own state, kept while the person moves between steps.
    struct View {
        LabChange::Kind kind = LabChange::Kind::stack; // step 1's tab
        LabMeasureBuilder builder;
        bool operator==(const View&) const = default;
    };

    // Built once per opening: step 1's state is aligned with the draft.
    explicit LabWizard(LabPageModel& page, QWidget* parent = nullptr);

    // The state a wizard opening on this draft starts with.
    static View opening(const LabDraft& draft);

    LabPageModel& page() const { return m_page; }
    const View& view() const { return m_view; }
    int step() const;
    // The page's opening this wizard was made for.
    quint64 opening() const { return m_opening; }
    // Applies an edit to a copy of the draft and hands it to the page.
    void edit(const std::function<void(LabDraft&)>& change);
    // Step 1's tab; opening the fifth tab starts the measure builder.
    void selectKind(LabChange::Kind kind);
    // The measure builder's controls.
    void setBuilderMetric(LabMetric metric);
    void setBuilderAtLeast(bool atLeast);
    void setBuilderValue(double value);

    // Draws everything again from the draft and the step.
    void rebuild();
    // Where the keyboard starts on the step shown: its tile in the steps bar,
    // which reads as the current step.
    QWidget* currentTile() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The step beside the plan card where the column has room, else above it.
    static constexpr int kPlanWidth = 280;
    void fitRow();
    void prepare();
    void writeBuilder();
    // The page's scroll area the wizard stands in (none when shown alone).
    QScrollArea* scrollArea() const;
    // Whether the wizard stands in the area's view, and `held` (if any) in the wizard.
    bool inView(const QScrollArea* area, const QWidget* held = nullptr) const;
    // Scrolls the page's view back to `scrolled`, and on so that `picked`
    // (when given) stands `at` from the view's top as it did before the step
    // was drawn again; now and once the layouts have settled.
    void hold(QWidget* picked, int at, int scrolled);
    QWidget* stepsBar();
    QWidget* navBar();
    QWidget* planCard();

    LabPageModel& m_page;
    View m_view;
    QVBoxLayout* m_layout = nullptr;
    quint64 m_opening = 0;
    int m_shownStep = 0;
    QBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_plan = nullptr;
    bool m_watching = false;
    bool m_rebuilding = false;
};

// The four steps' contents, built for the wizard's current draft.
namespace LabSteps {
QWidget* what(LabWizard& wizard, QWidget* parent);
QWidget* when(LabWizard& wizard, QWidget* parent);
QWidget* days(LabWizard& wizard, QWidget* parent);
QWidget* check(LabWizard& wizard, QWidget* parent);
// A timeline with its row of dates (steps 2 and 4).
QWidget* timeline(const LabDraft& draft, QWidget* parent);
} // namespace LabSteps

} // namespace vitrel
