/*
 * Collects the tags of the night notes in one pass over the root object, letting a later duplicate
 * key replace or remove the earlier note.
 */
#include "phone/PhoneNightNotes.h"

#include "phone/PhoneRead.h"

namespace vitrel {

PhoneNightNotes PhoneNightNotes::read(const QString& text, PhoneRead::Parser& parser) {
    using namespace PhoneRead;
    const auto top = parser.parse(text);
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    PhoneNightNotes out;
    for (auto [k, v] : o) {
        Object note;
        if (v.get(note) != simdjson::SUCCESS) {
            out.tags.erase(PhoneRead::key(k));
            continue;
        }
        // Starts empty for the note at hand, so a note without usable tags is still entered, with
        // an empty list.
        QStringList tags;
        for (auto [nk, nv] : note)
            if (nk == "tags") tags = textList(nv);
        out.tags.insert_or_assign(PhoneRead::key(k), std::move(tags));
    }
    return out;
}

PhoneNightNotes PhoneNightNotes::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
