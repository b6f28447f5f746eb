#pragma once

#include "report/records/ReportLook.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vitrel {

// Why a report document could not be read: the first fault met in reading
// order, the JSON path to it (from "$") and what was wrong there.
struct ReportReadFailure {
    enum class Kind { KeyMissing, ValueNull, TypeMismatch, DataCorrupted };
    Kind kind;
    QString path;
    QString description;

    bool operator==(const ReportReadFailure&) const = default;
};

// A value read from a report document, or why it could not be.
template <typename T> class ReportRead {
public:
    ReportRead(T value) : m_value(std::move(value)) {}
    ReportRead(ReportReadFailure failure) : m_value(std::move(failure)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    const T* operator->() const { return &value(); }
    const ReportReadFailure& failure() const { return std::get<1>(m_value); }

private:
    std::variant<T, ReportReadFailure> m_value;
};

// One block of a report page. Texts carry numbers only as fact tokens; every
// other reference is the id of a fact, series or action of the report's registry.
struct ReportBlock {
    struct Headline {
        QString text;
        QString tone;
        bool operator==(const Headline&) const = default;
    };
    struct Tile {
        QString label;
        QString valueRef;
        std::optional<QString> deltaRef;
        bool operator==(const Tile&) const = default;
    };
    struct MetricTiles {
        QList<Tile> tiles;
        bool operator==(const MetricTiles&) const = default;
    };
    struct Annotation {
        QString text;
        QString anchorRef;
        bool operator==(const Annotation&) const = default;
    };
    struct Chart {
        QString chartKind;
        QStringList seriesRefs;
        QString range;
        std::optional<Annotation> annotation;
        bool operator==(const Chart&) const = default;
    };
    struct Comparison {
        QString label;
        QString leftRef;
        QString rightRef;
        QString deltaRef;
        bool operator==(const Comparison&) const = default;
    };
    struct Takeaway {
        QString text;
        QStringList evidenceRefs;
        QString confidence;
        bool operator==(const Takeaway&) const = default;
    };
    struct Item {
        QString actionID;
        QString label;
        QString priority;
        bool operator==(const Item&) const = default;
    };
    struct Checklist {
        QList<Item> items;
        bool operator==(const Checklist&) const = default;
    };
    struct FollowUp {
        QString prompt;
        QString answerKind;
        std::optional<QStringList> choices; // absent differs from an empty list
        bool operator==(const FollowUp&) const = default;
    };
    struct Disclosure {
        QString label;
        QStringList factRefs;
        bool operator==(const Disclosure&) const = default;
    };
    struct Cover {
        QString text;
        QString scene;
        QString heroRef;
        std::optional<QString> tone;
        bool operator==(const Cover&) const = default;
    };
    struct ThenVsNow {
        QString label;
        QStringList seriesRefs;
        bool operator==(const ThenVsNow&) const = default;
    };
    struct WeekTimeline {
        QString label;
        std::optional<QString> seriesRef;
        QStringList eventKinds;
        bool operator==(const WeekTimeline&) const = default;
    };
    struct TableRow {
        QString label;
        QStringList cells;
        bool operator==(const TableRow&) const = default;
    };
    struct SmallTable {
        QStringList columns;
        QList<TableRow> rows;
        bool operator==(const SmallTable&) const = default;
    };
    struct RecordBadge {
        QString label;
        QString recordRef;
        QString previousRef;
        bool operator==(const RecordBadge&) const = default;
    };
    struct ProgressRing {
        QString label;
        QString valueRef;
        QString targetRef;
        bool operator==(const ProgressRing&) const = default;
    };
    struct OnePicture {
        QString seriesRef;
        bool operator==(const OnePicture&) const = default;
    };

    // The cases in the order of ReportContract::blockTypes.
    using Payload =
        std::variant<Headline, MetricTiles, Chart, Comparison, Takeaway, Checklist, FollowUp, Disclosure,
                     Cover, ThenVsNow, WeekTimeline, SmallTable, RecordBadge, ProgressRing, OnePicture>;
    Payload payload;

    template <typename P>
    requires std::is_constructible_v<Payload, P&&> &&
        (!std::is_same_v<std::remove_cvref_t<P>, ReportBlock>)ReportBlock(P&& p)
        : payload(std::forward<P>(p)) {}

    bool operator==(const ReportBlock&) const = default;

    template <typename P> const P* as() const { return std::get_if<P>(&payload); }
    template <typename P> P* as() { return std::get_if<P>(&payload); }

    // The block's "type" name in a document.
    QString type() const;
    // Every free text of the block, in a fixed order per kind (ids and
    // vocabulary values are not texts).
    QStringList texts() const;
    // The same block with each of those texts, in that order, passed through
    // `transform`; every other field unchanged.
    ReportBlock mapTexts(const std::function<QString(const QString&)>& transform) const;
    // Every fact id the block names: first those in fact tokens of its texts,
    // then its fact-id fields; repeats kept.
    QStringList factRefs() const;

    // One flat object: "type" beside the payload's keys; absent optional fields left out.
    QJsonObject toJson() const;
    // Reads one block object; an unknown "type" fails as corrupt data.
    static ReportRead<ReportBlock> read(const QJsonValue& value);
};

// A report page as written down: what a model writes, what the rule-made
// report builds and what every run stores.
struct ReportDraft {
    QString schema;
    QList<ReportBlock> blocks;
    std::optional<QString> style;
    std::optional<QString> mood;
    std::optional<QString> framing;
    std::optional<ReportShell::Look> look;

    bool operator==(const ReportDraft&) const = default;

    QJsonObject toJson() const;
    // The document text: compact, keys sorted at every depth, "/" and non-ASCII
    // kept as they are; "{}" when the draft cannot be written.
    QString json() const;

    // Reads a parsed document. Shape only: values, lengths and the schema id
    // are left to the schema check. Any fault fails the whole document.
    static ReportRead<ReportDraft> read(const QJsonValue& value);
    // Reads a stored document text (UTF-8 JSON).
    static ReportRead<ReportDraft> readText(const QByteArray& utf8);
};

} // namespace vitrel
