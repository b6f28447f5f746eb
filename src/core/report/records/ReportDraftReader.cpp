/*
 * Turns a parsed JSON document into a ReportDraft or a single ReportBlock, or into the first fault
 * met in reading order. One Reading is created per call and shared by reference with the Fields
 * objects made below it, so a fault deep in a nested record silences all later reads. Field
 * readers hand back empty values after a fault, and the public read functions look at the failure
 * before they return a result. A block's type name picks its payload reader by position, and that
 * reader fills the record key by key.
 */
#include "common/Json.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportDraft.h"

#include <QJsonArray>

#include <array>

namespace vitrel {

namespace {

using Kind = ReportReadFailure::Kind;
using B = ReportBlock;

QString kindName(QJsonValue::Type t) {
    switch (t) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// The first fault of one read; once set, every later read does nothing, so a
// record can be read field by field in order without a check after each one.
struct Reading {
    std::optional<ReportReadFailure> failure;

    void fail(Kind kind, const QString& path, const QString& description) {
        // Keeps the earliest fault and drops later ones, so the reported path does not depend on
        // what follows it.
        if (!failure) failure = ReportReadFailure{kind, path, description};
    }

    // The value when it has the wanted JSON type; a fault (null counts as its
    // own kind) otherwise.
    bool expect(const QJsonValue& v, QJsonValue::Type want, const QString& path) {
        // After a fault even a well-typed value is refused, which is what stops the list loops
        // that go on calling this.
        if (failure) return false;
        if (v.type() == want) return true;
        const QString description =
            QStringLiteral("Expected ") + kindName(want) + QStringLiteral(" but found ") + kindName(v.type());
        fail(v.isNull() ? Kind::ValueNull : Kind::TypeMismatch, path, description);
        return false;
    }
};

// The members of one object of the document, read by the rules of its format:
// a required key must be there, not null and of its JSON type; an optional key
// may be absent or null, and otherwise must be of its type too.
class Fields {
public:
    Fields(Reading& reading, QJsonObject object, QString path)
        : m_reading(reading), m_object(std::move(object)), m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // On a fault the result is an empty string that looks like a real one, so callers must check
    // the Reading before they use the record.
    QString text(const char* key) { return optionalText(key, true).value_or(QString()); }
    std::optional<QString> optionalText(const char* key, bool required = false) {
        const QJsonValue v = member(key, QJsonValue::String, required);
        // Undefined means absent, null or faulty; only the shared failure tells the last from the
        // others.
        if (!v.isString()) return std::nullopt;
        return v.toString();
    }

    QStringList textList(const char* key) { return optionalTextList(key, true).value_or(QStringList()); }
    std::optional<QStringList> optionalTextList(const char* key, bool required = false) {
        const QJsonValue v = member(key, QJsonValue::Array, required);
        if (!v.isArray()) return std::nullopt;
        const QJsonArray array = v.toArray();
        QStringList out;
        for (qsizetype i = 0; i < array.size(); ++i) {
            // One wrong element drops the whole list and is named by its position, as in
            // "$.blocks[0].rows[1].cells[2]".
            if (!m_reading.expect(array.at(i), QJsonValue::String, at(key, i))) return std::nullopt;
            out << array.at(i).toString();
        }
        return out;
    }

    template <typename T> QList<T> objects(const char* key, T (*read)(Fields&)) {
        const QJsonValue v = member(key, QJsonValue::Array, true);
        if (!v.isArray()) return {};
        const QJsonArray array = v.toArray();
        QList<T> out;
        for (qsizetype i = 0; i < array.size(); ++i) {
            // A fault inside the previous element makes this check fail too, so the loop ends at
            // the next one. When the last element is at fault, its half-filled record stays in the
            // list and is discarded later with the whole result.
            if (!m_reading.expect(array.at(i), QJsonValue::Object, at(key, i))) return {};
            Fields nested(m_reading, array.at(i).toObject(), at(key, i));
            out << read(nested);
        }
        return out;
    }

    template <typename T> std::optional<T> optionalObject(const char* key, T (*read)(Fields&)) {
        const QJsonValue v = member(key, QJsonValue::Object, false);
        if (!v.isObject()) return std::nullopt;
        Fields nested(m_reading, v.toObject(), at(key));
        return read(nested);
    }

    QString at(const char* key) const { return m_path + QLatin1Char('.') + QLatin1String(key); }
    QString at(const char* key, qsizetype index) const {
        return at(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

private:
    // The member when present, not null and of the wanted type; undefined otherwise
    // (a fault when the key is required or the type is wrong).
    QJsonValue member(const char* key, QJsonValue::Type want, bool required) {
        if (m_reading.failure) return QJsonValue(QJsonValue::Undefined);
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                m_reading.fail(Kind::KeyMissing, at(key), QStringLiteral("Required key is missing"));
            return QJsonValue(QJsonValue::Undefined);
        }
        // Null passes as absent only for optional keys; a required null goes on to expect and
        // fails as ValueNull.
        if (v.isNull() && !required) return QJsonValue(QJsonValue::Undefined);
        if (!m_reading.expect(v, want, at(key))) return QJsonValue(QJsonValue::Undefined);
        return v;
    }

    // Held by reference so that nested Fields report into the same place; the Reading must outlive
    // every Fields built on it.
    Reading& m_reading;
    QJsonObject m_object;
    QString m_path;
};

B::Tile readTile(Fields& f) {
    return {f.text("label"), f.text("value_ref"), f.optionalText("delta_ref")};
}
B::Annotation annotation(Fields& f) {
    return {f.text("text"), f.text("anchor_ref")};
}
B::Item readItem(Fields& f) {
    return {f.text("action_id"), f.text("label"), f.text("priority")};
}
B::TableRow readRow(Fields& f) {
    return {f.text("label"), f.textList("cells")};
}

using PayloadReader = B::Payload (*)(Fields&);

// One reader per case, in the order of the block types. Braced lists evaluate
// left to right, so each record's keys are read in their declared order.
const std::array<PayloadReader, 15> payloadReaders{
    [](Fields& f) -> B::Payload {
        return B::Headline{f.text("text"), f.text("tone")};
    },
    [](Fields& f) -> B::Payload { return B::MetricTiles{f.objects("tiles", &readTile)}; },
    [](Fields& f) -> B::Payload {
        return B::Chart{f.text("chart_kind"), f.textList("series_refs"), f.text("range"),
                        f.optionalObject("annotation", &annotation)};
    },
    [](Fields& f) -> B::Payload {
        return B::Comparison{f.text("label"), f.text("left_ref"), f.text("right_ref"), f.text("delta_ref")};
    },
    [](Fields& f) -> B::Payload {
        return B::Takeaway{f.text("text"), f.textList("evidence_refs"), f.text("confidence")};
    },
    [](Fields& f) -> B::Payload { return B::Checklist{f.objects("items", &readItem)}; },
    [](Fields& f) -> B::Payload {
        // An empty list in the document stays an empty list, while an absent or null key gives no
        // list.
        return B::FollowUp{f.text("prompt"), f.text("answer_kind"), f.optionalTextList("choices")};
    },
    [](Fields& f) -> B::Payload {
        return B::Disclosure{f.text("label"), f.textList("fact_refs")};
    },
    [](Fields& f) -> B::Payload {
        return B::Cover{f.text("text"), f.text("scene"), f.text("hero_ref"), f.optionalText("tone")};
    },
    [](Fields& f) -> B::Payload {
        return B::ThenVsNow{f.text("label"), f.textList("series_refs")};
    },
    [](Fields& f) -> B::Payload {
        return B::WeekTimeline{f.text("label"), f.optionalText("series_ref"), f.textList("event_kinds")};
    },
    [](Fields& f) -> B::Payload {
        // Rows are read on their own: one whose cell count differs from the number of columns
        // still reads, since only shape matters here.
        return B::SmallTable{f.textList("columns"), f.objects("rows", &readRow)};
    },
    [](Fields& f) -> B::Payload {
        return B::RecordBadge{f.text("label"), f.text("record_ref"), f.text("previous_ref")};
    },
    [](Fields& f) -> B::Payload {
        return B::ProgressRing{f.text("label"), f.text("value_ref"), f.text("target_ref")};
    },
    [](Fields& f) -> B::Payload { return B::OnePicture{f.text("series_ref")}; },
};

std::optional<ReportBlock> block(Reading& reading, const QJsonValue& value, const QString& path) {
    if (!reading.expect(value, QJsonValue::Object, path)) return std::nullopt;
    Fields f(reading, value.toObject(), path);
    const QString type = f.text("type");
    // A missing or mistyped type has left an empty name, so stop before it is looked up.
    if (reading.failure) return std::nullopt;
    const qsizetype index = ReportContract::blockTypes.indexOf(type);
    if (index < 0) {
        reading.fail(Kind::DataCorrupted, f.at("type"), QStringLiteral("Unknown block type ") + type);
        return std::nullopt;
    }
    // The position in blockTypes is used directly as the index: position 2 runs the third reader,
    // which builds a Chart. A type added, removed or moved there needs the same change in
    // payloadReaders, or names would pick the wrong reader or run past its 15 entries.
    ReportBlock b = payloadReaders[size_t(index)](f);
    if (reading.failure) return std::nullopt;
    return b;
}

// All four keys are required once a look is given, though the look itself may be left out.
ReportShell::Look lookObject(Fields& f) {
    return {f.text("hero"), f.text("chart"), f.text("framing"), f.text("illustration")};
}

} // namespace

ReportRead<ReportBlock> ReportBlock::read(const QJsonValue& value) {
    Reading reading;
    std::optional<ReportBlock> b = block(reading, value, QStringLiteral("$"));
    // Each path on which block returns nothing has set the failure, so it can be dereferenced.
    if (!b) return *reading.failure;
    return std::move(*b);
}

ReportRead<ReportDraft> ReportDraft::read(const QJsonValue& value) {
    Reading reading;
    const QString root = QStringLiteral("$");
    if (!reading.expect(value, QJsonValue::Object, root)) return *reading.failure;
    Fields f(reading, value.toObject(), root);
    ReportDraft draft{f.text("schema"), {}, {}, {}, {}, {}};
    // Fetched raw because block takes a value and returns an optional, which does not fit the
    // reader signature that Fields::objects expects.
    const QJsonValue blocks = value.toObject().value(QLatin1String("blocks"));
    // "blocks" must be a list before its elements are read, one after another.
    if (!reading.failure) {
        // Tested apart from the type check, since expect would report an absent list as a
        // TypeMismatch.
        if (blocks.isUndefined())
            reading.fail(Kind::KeyMissing, f.at("blocks"), QStringLiteral("Required key is missing"));
        else if (reading.expect(blocks, QJsonValue::Array, f.at("blocks"))) {
            const QJsonArray array = blocks.toArray();
            for (qsizetype i = 0; i < array.size() && !reading.failure; ++i)
                if (std::optional<ReportBlock> b = block(reading, array.at(i), f.at("blocks", i)))
                    draft.blocks << std::move(*b);
        }
    }
    // These calls run even after a fault in the blocks and then do nothing, so a bad block is
    // reported ahead of a bad style.
    draft.style = f.optionalText("style");
    draft.mood = f.optionalText("mood");
    draft.framing = f.optionalText("framing");
    draft.look = f.optionalObject("look", &lookObject);
    if (reading.failure) return *reading.failure;
    return draft;
}

ReportRead<ReportDraft> ReportDraft::readText(const QByteArray& utf8) {
    const Result<QJsonValue> parsed = json::parse(utf8);
    // Unparseable text has no inner path to point at, so the fault sits at the root and carries
    // the parser's message.
    if (!parsed) return ReportReadFailure{Kind::DataCorrupted, QStringLiteral("$"), parsed.error()};
    return read(parsed.value());
}

} // namespace vitrel
