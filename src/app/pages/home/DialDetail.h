#pragma once

#include "health/HealthBoard.h"
#include "home/RhythmBoard.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace vitrel {

class HomeModel;

// The popover the dial opens on one of its spots: one logged event (a
// workout, a session, caffeine …) or, without a mark, last night. It tells
// when, lists what is known, offers the page that holds it and a ready-made
// question for the advisor. It keeps nothing: both buttons close it first,
// then act through the Home page's model.
class DialDetail : public QDialog {
    Q_OBJECT
public:
    using Mark = RhythmBoard::Mark;
    using MarkKind = RhythmBoard::MarkKind;

    struct Fact {
        QString label;
        QString value;
        bool operator==(const Fact&) const = default;
    };
    enum class Target { sleep, nutrition, training };
    struct Link {
        QString name; // "Sleep", "Nutrition", "Training"
        Target target = Target::sleep;
        bool operator==(const Link&) const = default;
    };

    // ---- What it shows, without widgets ----
    static QString symbol(const std::optional<MarkKind>& kind);
    static QString factLabel(MarkKind kind);
    // The training session a mark was made from, matched by its id.
    static const TrainingSession* sessionOf(const HealthBoard& health, const std::optional<Mark>& mark);
    // The night drawn as last night.
    static const SleepNight* nightOf(const HealthBoard& health, const RhythmBoard& rhythm);
    // "18:05–18:50 · yesterday"; without a mark "23:40–07:05", or "" when a time is missing.
    static QString when(const RhythmBoard& rhythm, const std::optional<Mark>& mark);
    static std::vector<Fact> facts(const std::optional<Mark>& mark, const TrainingSession* session,
                                   const SleepNight* night);
    static std::vector<Fact> sleepFacts(const SleepNight* night);
    static std::optional<Link> link(const std::optional<Mark>& mark, const TrainingSession* session,
                                    const SleepNight* night, bool anyNights);
    static QString question(const std::optional<Mark>& mark);

    DialDetail(const RhythmBoard& rhythm, std::optional<Mark> mark, HomeModel& model,
               QWidget* parent = nullptr);

    const std::optional<Link>& pageLink() const { return m_link; }

private:
    void addHeader(QVBoxLayout* column, const RhythmBoard& rhythm);
    void addFacts(QVBoxLayout* column, const std::vector<Fact>& facts);
    void addActions(QVBoxLayout* column);
    void openLink();
    void ask();

    std::optional<Mark> m_mark;
    std::optional<QString> m_nightDate;
    std::optional<QString> m_sessionID;
    std::optional<Link> m_link;
    QString m_question;
    HomeModel& m_model;
};

} // namespace vitrel
