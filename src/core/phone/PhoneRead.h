#pragma once

// The reading rules every record family shares, over simdjson's DOM. Only the
// record readers include this header: simdjson stays out of every other file.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "phone/PhoneChats.h"
#include "phone/PhoneCommitments.h"
#include "phone/PhoneEvents.h"
#include "phone/PhoneFindings.h"
#include "phone/PhoneMemory.h"
#include "phone/PhoneNights.h"
#include "phone/PhoneSupplements.h"
#include "phone/PhoneWorkouts.h"

#include <simdjson.h>

#include <memory>
#include <optional>

namespace vitrel::PhoneRead {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

// Parses key texts one after another into one reused buffer and parser: an
// element stays valid until the next parse. A text gives a value exactly when
// the text path (QJsonDocument) gives one: an object or an array at the top;
// numbers beyond the double range, underflowing exponents and bad UTF-8 make
// the whole text unreadable; integers beyond 64 bits read as doubles; of
// duplicate keys the readers keep the last, as the text path does.
class Parser {
public:
    // The calling thread's own parser: its buffers, sized by the largest text
    // read so far, are reused by every later read on that thread. Only for a
    // reader that is done with its elements before it returns.
    static Parser& ofThisThread();

    std::optional<Element> parse(const QString& text);
    std::optional<Element> parse(const QByteArray& utf8);

private:
    std::optional<Element> parsePadded(simdjson::dom::parser& parser, const char* data, size_t size);
    simdjson::dom::parser m_parser;
    // For the rare text the text path reads and `m_parser` finds too deep: an
    // object nested to the text path's very limit counts one level deeper
    // here. Made on first use, with room to spare.
    std::unique_ptr<simdjson::dom::parser> m_deep;
    QByteArray m_buffer;
};

// A finite JSON number, or true/false as 1/0; texts and everything else are absent.
std::optional<double> num(Element e);
// `num` rounded half away from zero; absent when it does not fit 64 bits.
std::optional<qint64> integer(Element e);
// A finite JSON number (never a boolean), or a string that is wholly a finite
// number as `parseDouble` reads it; anything else is absent.
std::optional<double> numberOrText(Element e);
// A JSON string; anything else is absent.
std::optional<QString> text(Element e);
// A JSON string trimmed of white space; absent for anything else or when
// nothing is left.
std::optional<QString> trimmedText(Element e);
// `num` as a switch: any number but zero (true counts as 1) is on.
bool flag(Element e);
// A JSON boolean; anything else is absent.
std::optional<bool> boolean(Element e);
// An array all of whose elements are objects; absent for anything else.
std::optional<Array> objectArray(Element e);
// The strings of an array holding only strings; empty for anything else.
QStringList textList(Element e);

inline QString key(std::string_view k) {
    return QString::fromUtf8(k.data(), qsizetype(k.size()));
}

// The record families from a key's parsed top value (absent: the key is
// missing or unreadable).
PhoneEventLog eventLog(std::optional<Element> top);
std::vector<SupplementItem> supplementItems(std::optional<Element> top);
std::vector<SupplementIntake> supplementIntakes(std::optional<Element> top);
PhoneWorkouts workouts(std::optional<Element> top);
PhoneNights nights(std::optional<Element> top);
PhoneRecoveries recoveries(std::optional<Element> top);
PhoneChats chats(std::optional<Element> top);
PhoneMemory memory(std::optional<Element> top);
PhoneInsights insights(std::optional<Element> top);
PhoneSentinel sentinel(std::optional<Element> top);
PhoneAnomalies anomalies(std::optional<Element> top);
PhoneHrvNights hrvNights(std::optional<Element> top);
PhoneCorrelations correlations(std::optional<Element> top);
std::vector<PhoneCommitment> commitmentList(std::optional<Element> top);
std::vector<PhoneCompliance> commitmentCompliance(std::optional<Element> top);

} // namespace vitrel::PhoneRead
