#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace vitrel {

// What the main window shows. The sidebar has a row for every case but
// `report`, which shows one stored report run.
class Place {
public:
    // In declaration order; the ordinal feeds the hash.
    enum class Kind { home, chat, training, vo2, bmi, sleep, nutrition, lab, routines, report };

    Place() = default;
    static Place home() { return Place(Kind::home); }
    static Place chat(const QUuid& id) {
        Place p(Kind::chat);
        p.m_chat = id;
        return p;
    }
    static Place training() { return Place(Kind::training); }
    static Place vo2() { return Place(Kind::vo2); }
    static Place bmi() { return Place(Kind::bmi); }
    static Place sleep() { return Place(Kind::sleep); }
    static Place nutrition() { return Place(Kind::nutrition); }
    static Place lab() { return Place(Kind::lab); }
    static Place routines() { return Place(Kind::routines); }
    static Place report(const QString& runID) {
        Place p(Kind::report);
        p.m_report = runID;
        return p;
    }

    Kind kind() const { return m_kind; }
    bool isChat() const { return m_kind == Kind::chat; }
    // The chat's id for a chat place, else the null id.
    const QUuid& chatID() const { return m_chat; }
    // The run's id for a report place, else empty.
    const QString& reportID() const { return m_report; }

    // Same case, and for chat and report the same payload (exact text for a run id).
    bool operator==(const Place& o) const {
        if (m_kind != o.m_kind) return false;
        if (m_kind == Kind::chat) return m_chat == o.m_chat;
        if (m_kind == Kind::report) return m_report == o.m_report;
        return true;
    }

private:
    explicit Place(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::home;
    QUuid m_chat;
    QString m_report;
};

inline size_t qHash(const Place& place, size_t seed = 0) noexcept {
    seed = qHashMulti(seed, int(place.kind()));
    if (place.kind() == Place::Kind::chat) return qHash(place.chatID(), seed);
    if (place.kind() == Place::Kind::report) return qHash(place.reportID(), seed);
    return seed;
}

} // namespace vitrel
