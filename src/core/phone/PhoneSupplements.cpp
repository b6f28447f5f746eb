/*
 * Reads the supplement lists, items and intakes, from their JSON arrays. Both readers share one
 * loop, `readAll`, and differ in the function that puts a named member into its record. The
 * PhoneSupplements functions parse a text and hand the result on, absent or not.
 */
#include "phone/PhoneSupplements.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

// A wrong type gives the empty text rather than nothing, so a later duplicate of the wrong type
// clears the earlier value.
QString textOrEmpty(Element v) {
    return text(v).value_or(QString());
}

// `fill` is called for every member in document order and ignores names it does not know. Each
// array element gives one record, even an empty object, while a single element that is no object
// empties the whole result.
template <typename Record, typename Fill>
std::vector<Record> readAll(std::optional<Element> top, Fill fill) {
    if (!top) return {};
    const auto array = objectArray(*top);
    if (!array) return {};
    std::vector<Record> out;
    out.reserve(array->size());
    for (Element v : *array) {
        Record r;
        for (auto [k, member] : Object(v))
            fill(r, k, member);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace

std::vector<SupplementItem> PhoneRead::supplementItems(std::optional<Element> top) {
    return readAll<SupplementItem>(top, [](SupplementItem& r, std::string_view k, Element v) {
        if (k == "id") r.id = textOrEmpty(v);
        else if (k == "name") r.name = textOrEmpty(v);
        else if (k == "startedAt") r.startedAt = textOrEmpty(v);
        else if (k == "startedUnknown") r.startedUnknown = boolean(v).value_or(false);
        else if (k == "compoundId") r.compoundId = textOrEmpty(v);
    });
}

std::vector<SupplementIntake> PhoneRead::supplementIntakes(std::optional<Element> top) {
    return readAll<SupplementIntake>(top, [](SupplementIntake& r, std::string_view k, Element v) {
        if (k == "id") r.id = textOrEmpty(v);
        else if (k == "status") r.status = textOrEmpty(v);
        else if (k == "itemId") r.itemId = textOrEmpty(v);
        else if (k == "date") r.date = textOrEmpty(v);
    });
}

} // namespace vitrel

namespace vitrel {

std::vector<SupplementItem> PhoneSupplements::readItems(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::supplementItems(parser.parse(text));
}

std::vector<SupplementIntake> PhoneSupplements::readIntakes(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::supplementIntakes(parser.parse(text));
}

} // namespace vitrel
