/*
 * Holds one ready-to-draw block as a variant over fifteen payload kinds, each a plain struct that
 * compares by value. A block is built straight from one of those structs, and a view asks as<P>()
 * for the kind it can draw, or visits the payload. Tile, Side, Item, Panel, Day and Row are only
 * parts of other payloads and are not kinds of their own.
 */
#pragma once

#include "report/records/ReportFacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace vitrel {

// A report block with its facts and series filled in: everything a view needs
// to draw it, copied out of the registry. Never stored; rebuilt from a run's
// blocks and registry whenever it is needed.
struct HydratedBlock {
    struct Headline {
        QString text;
        QString tone;
        bool operator==(const Headline&) const = default;
    };
    struct Tile {
        QString label;
        QString value;
        std::optional<QString> delta;
        QStringList factIDs; // value first, then delta
        bool operator==(const Tile&) const = default;
    };
    struct Tiles {
        QList<Tile> tiles;
        bool operator==(const Tiles&) const = default;
    };
    struct Chart {
        QString kind;
        std::vector<ReportSeries> series;
        QString range;
        std::optional<QString> note;
        std::optional<QString> noteDate;
        std::optional<QString> noteSeries;
        bool operator==(const Chart&) const = default;
    };
    struct Side {
        QString label;
        QString value;
        QString id;
        bool operator==(const Side&) const = default;
    };
    // The difference is a Side like the two values it compares, so all three carry a label, a
    // shown value and an id.
    struct Comparison {
        QString label;
        Side left;
        Side right;
        Side delta;
        bool operator==(const Comparison&) const = default;
    };
    struct Takeaway {
        QString text;
        QString confidence;
        // Whole facts instead of ids, so drawing the evidence needs no lookup in the registry.
        std::vector<ReportFact> evidence;
        bool operator==(const Takeaway&) const = default;
    };
    struct Item {
        QString id;
        QString label;
        bool primary = false;
        bool operator==(const Item&) const = default;
    };
    struct Checklist {
        QList<Item> items;
        bool operator==(const Checklist&) const = default;
    };
    struct FollowUp {
        QString prompt;
        QString kind;
        QStringList choices;
        bool operator==(const FollowUp&) const = default;
    };
    struct Disclosure {
        QString label;
        std::vector<ReportFact> facts;
        bool operator==(const Disclosure&) const = default;
    };
    struct Cover {
        QString text;
        QString scene;
        QString tone;
        std::optional<ReportFact> hero;
        bool operator==(const Cover&) const = default;
    };
    struct Panel {
        QString title;
        std::vector<ReportPoint> points;
        // Fewer than five points with a value.
        bool small() const;
        bool operator==(const Panel&) const = default;
    };
    struct ThenVsNow {
        QString label;
        QList<Panel> panels;
        QString format;
        // The defaults span 0 to 1, so the scale has a height even before real bounds are set.
        double low = 0; // one scale for every panel
        double high = 1;
        bool operator==(const ThenVsNow&) const = default;
    };
    struct Day {
        QString date;
        // Empty means the day has no value, which is different from a measured 0.
        std::optional<double> value;
        std::optional<QString> display;
        std::vector<ReportEvent> events; // at most three
        bool operator==(const Day&) const = default;
    };
    struct Timeline {
        QString label;
        QList<Day> days; // seven, oldest first
        std::optional<QString> format;
        double high = 1.05;
        bool operator==(const Timeline&) const = default;
    };
    struct Row {
        QString label;
        QStringList cells;
        QStringList ids; // as the block wrote them; not part of equality
        // Written by hand to leave ids out: two rows with the same label and cells are equal even
        // if their ids differ. Table and the whole block compare through this operator, so they
        // ignore the ids as well. A field added to Row has to be added here to count.
        bool operator==(const Row& o) const { return label == o.label && cells == o.cells; }
    };
    struct Table {
        QStringList columns;
        QList<Row> rows;
        bool operator==(const Table&) const = default;
    };
    struct Record {
        QString label;
        ReportFact record;
        ReportFact previous;
        bool operator==(const Record&) const = default;
    };
    struct Ring {
        QString label;
        ReportFact value;
        ReportFact target;
        bool operator==(const Ring&) const = default;
    };
    struct OnePicture {
        ReportSeries series;
        bool operator==(const OnePicture&) const = default;
    };

    using Payload = std::variant<Headline, Tiles, Chart, Comparison, Takeaway, Checklist, FollowUp, Disclosure,
                                 Cover, ThenVsNow, Timeline, Table, Record, Ring, OnePicture>;
    // There is no default constructor, so a block is always created from some payload.
    Payload payload;

    // Not explicit, so a function returning a block can simply return a Tiles or a Chart. The
    // second condition keeps copies and moves of a whole block on the ordinary constructors
    // instead of this template.
    template <typename P>
    requires std::is_constructible_v<Payload, P&&> &&
        (!std::is_same_v<std::remove_cvref_t<P>, HydratedBlock>)HydratedBlock(P&& p)
        : payload(std::forward<P>(p)) {}

    // Gives null when the block holds another kind, so the result must be tested before use. The
    // pointer leads into this block and lasts only while the block and its payload do. Asking for
    // a type that is not a payload kind, such as Tile, does not compile.
    template <typename P> const P* as() const { return std::get_if<P>(&payload); }

    bool operator==(const HydratedBlock&) const = default;
};

} // namespace vitrel
