#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class Place;
class RoutineEditor;
class RoutinesModel;

namespace kit {
class Tile;
}

// The Routines page: the list of routines (built in, then the person's own)
// 240 wide on the left with the "New routine" menu under it, and the editor of
// the selected routine, or "Pick a routine", on the right. The selection is
// the app model's; the editor is made anew only when another routine is
// selected, so it keeps its copy while the stored routine changes.
class RoutinesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 240;

    explicit RoutinesPage(AppModel& model, QWidget* parent = nullptr);

    RoutinesModel& routines() const { return m_routines; }
    // The editor on screen, or none when the empty state shows.
    RoutineEditor* editor() const { return m_editor; }
    QWidget* list() const { return m_list; }
    QToolButton* newRoutine() const { return m_new; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QString id;
        QString name;
        QString subtitle;
        bool builtIn = false;
        std::optional<QString> ready; // the run of its report that waits to be opened
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows() const;
    void showList();
    void addReadyLine(const Row& row);
    void showSelection();
    void showDetail(bool rebuild);
    void fillMenu();
    // Selects and focuses the row `by` rows from `from`'s (else the selected one's).
    void moveSelection(const QObject* from, int by);

    AppModel& m_model;
    RoutinesModel& m_routines;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::vector<Row> m_shownRows;
    std::vector<kit::Tile*> m_tiles;
    QToolButton* m_new = nullptr;
    QVBoxLayout* m_detail = nullptr;
    RoutineEditor* m_editor = nullptr;
    QWidget* m_empty = nullptr;
    std::optional<QString> m_editorID;
};

// The page the main window shows for the routines place.
QWidget* makeRoutinesPage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
