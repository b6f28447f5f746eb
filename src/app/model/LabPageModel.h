#pragma once

#ifndef Q_MOC_RUN
#include "app/model/LabDraft.h"
#include "lab/LabCatalog.h"
#include "lab/LabExperiment.h"
#include "lab/LabProposal.h"

#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>

namespace vitrel {

class AppModel;

// Which screen the Lab page shows: its home, one step of the new-test
// wizard, or one test's own page.
struct LabScreen {
    enum class Kind { home, wizard, detail };
    Kind kind = Kind::home;
    int step = 1;   // wizard only: 1 to 4
    QString testID; // detail only

    static LabScreen home() { return {}; }
    static LabScreen wizard(int step) { return {Kind::wizard, std::clamp(step, 1, 4), {}}; }
    static LabScreen detail(QString id) { return {Kind::detail, 1, std::move(id)}; }

    bool operator==(const LabScreen& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::wizard) return step == o.step;
        if (kind == Kind::detail) return testID == o.testID;
        return true;
    }
};

// The Lab page's own state: the screen, the wizard's plan draft and the
// model reading of a described sentence, with the ways into the wizard. It
// lives as long as its page; it stores nothing: a finished plan is saved
// through the app model.
class LabPageModel : public QObject {
    Q_OBJECT

public:
    explicit LabPageModel(AppModel& model, QObject* parent = nullptr);

    AppModel& app() const { return m_model; }
    const LabScreen& screen() const { return m_screen; }
    void setScreen(LabScreen screen);
    const LabDraft& draft() const { return m_draft; }
    // A step's edit of the draft: emits draftChanged when it differs.
    void setDraft(LabDraft draft);
    // The name as typed: stored without a redraw of the wizard.
    void setDraftName(const QString& name);
    const std::optional<QDateTime>& describing() const { return m_describing; }
    // Raised by every change of the draft, so a late reading can tell the
    // person's work from the draft it was asked for.
    quint64 draftRevision() const { return m_draftRevision; }
    // Raised by every way into the wizard: a wizard made for an earlier
    // opening starts again with the new draft.
    quint64 openings() const { return m_openings; }

    // The current catalogue (the boards rebuilt first when the data changed).
    const LabCatalog& catalog() const;

    // ---- The ways into the wizard ----
    void begin();
    void begin(const LabProposal& proposal);
    void begin(const LabLookBack& lookBack);
    void again(const LabExperiment& test);
    void openDescribed(const LabChange& change, LabMetric metric, const QString& name);
    void openUnmatched(const QString& sentence);
    // Reads a typed sentence: true only when a model reading was started
    // (the home then keeps the sentence until the reading ends).
    bool describe(const QString& sentence);

    // ---- The wizard's actions ----
    void go(int step) { setScreen(LabScreen::wizard(step)); }
    void cancel() { setScreen(LabScreen::home()); }
    // Everything was forgotten: the plan, a reading under way and the screen
    // go, and the Lab shows its home made anew (screenChanged always).
    void forget();
    // Stores the draft as a test and shows it; false when the draft lacks a
    // change or a metric (nothing is stored).
    bool save(LabExperiment::Status status);

    // The request text of a model reading.
    static QString request(const QString& sentence, const LabCatalog& catalog);

Q_SIGNALS:
    void screenChanged();
    void draftChanged();
    void describingChanged();

private:
    void replaceDraft(LabDraft draft, int step);
    QCoro::Task<> read(QString sentence, LabCatalog catalog, quint64 revision);
    QDateTime now() const;

    AppModel& m_model;
    LabScreen m_screen;
    LabDraft m_draft;
    std::optional<QDateTime> m_describing;
    quint64 m_draftRevision = 0;
    quint64 m_openings = 0;
};

} // namespace vitrel
