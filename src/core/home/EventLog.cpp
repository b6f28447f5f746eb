/*
 * Pairs each event that has an instant with that instant; the library overload looks up the log's
 * text and hands it to the other.
 */
#include "home/EventLog.h"

namespace vitrel::EventLog {

std::vector<Timed> timed(const PhoneEventLog& log) {
    std::vector<Timed> out;
    out.reserve(log.entries.size());
    for (const PhoneEvent& e : log.entries)
        if (e.at) out.push_back(Timed{*e.at, e});
    return out;
}

std::vector<Timed> timed(const PhoneLibrary& library) {
    const auto it = library.find(key);
    if (it == library.end()) return {};
    return timed(PhoneEventLog::read(it->second));
}

} // namespace vitrel::EventLog
