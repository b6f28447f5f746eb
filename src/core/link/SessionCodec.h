#pragma once

#include "common/Result.h"
#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The phone's line protocol: one JSON object per line in each direction. Pure
// functions over values; the session state lives in the listener.
namespace vitrel::SessionCodec {

// The storage key of the phone's day history, which may travel apart from the
// other entries.
inline const QString kHistoryKey = QStringLiteral("@history/daily_v1");

// One line from the phone. Only "type" is required; every other member that is
// missing, null, of another type or undecodable is absent.
struct Incoming {
    QString type;
    std::optional<qint64> schema;
    std::optional<QString> deviceName;
    std::optional<QString> code;
    std::optional<QString> profile;
    std::optional<std::vector<AdvisorDay>> days;
    std::optional<PhoneLibrary> entries;
    std::optional<QString> history;
    std::optional<bool> receive;

    // Decodes one line (without its line feed). The error is the readable
    // reason that `failure` gives for the same bytes.
    static Result<Incoming> decode(QByteArrayView line);

    // The entries with "history" folded in under the history key (it wins over
    // an entry of that key); without "history", the entries as sent.
    std::optional<PhoneLibrary> library() const;

    bool operator==(const Incoming&) const = default;
};

// What the Mac does with one incoming line.
struct Decision {
    struct Replace {
        QString profile;
        std::vector<AdvisorDay> days;
        std::optional<PhoneLibrary> entries;
        bool operator==(const Replace&) const = default;
    };
    struct Merge {
        std::vector<AdvisorDay> days;
        std::optional<PhoneLibrary> entries;
        bool operator==(const Merge&) const = default;
    };
    struct Library {
        PhoneLibrary entries;
        bool operator==(const Library&) const = default;
    };
    struct HelloOk {
        bool operator==(const HelloOk&) const = default;
    };
    struct Refused {
        bool operator==(const Refused&) const = default;
    };
    struct SchemaMismatch {
        bool operator==(const SchemaMismatch&) const = default;
    };
    struct Ignore {
        bool operator==(const Ignore&) const = default;
    };

    std::variant<Replace, Merge, Library, HelloOk, Refused, SchemaMismatch, Ignore> value;

    template <typename T> bool is() const { return std::holds_alternative<T>(value); }
    template <typename T> const T* get() const { return std::get_if<T>(&value); }
    bool operator==(const Decision&) const = default;
};

// The schema check first, then pairing, then the data messages. Takes the
// message by value so that a caller done with it can move its days in.
Decision decide(Incoming incoming, const QString& expectedCode, bool authenticated);

// Sent days merged into the stored ones: one day per date, a sent day replacing
// a stored one and a later day in a list an earlier one, sorted by date.
std::vector<AdvisorDay> merging(std::vector<AdvisorDay> days, std::vector<AdvisorDay> into);

// New library entries to store: a send without the history keeps the previous one.
PhoneLibrary keepingHistory(PhoneLibrary incoming, const PhoneLibrary& previous);

// Why one line is not a phone message ("unknown" when it is one).
QString failure(QByteArrayView line);

// The Mac's lines, each ending in a line feed.
QByteArray okLine();
// `deviceNameLiteral` is the name already written as a JSON string, quotes included.
QByteArray helloLine(QByteArrayView deviceNameLiteral);

enum class Refusal { Busy, PairingRefused, SchemaMismatch, TooLarge, Unreadable };
QByteArray errorLine(Refusal refusal);

} // namespace vitrel::SessionCodec
