// Arbitrary bytes, cut at arbitrary points, through the line framing, the
// message decoder and the decision. However the stream is cut, it must give the
// same events as when it arrives whole, and every decision must be sound. The
// whole stream read as one line must give the days the Qt path reads.
#include "common/Json.h"
#include "link/LineBuffer.h"
#include "link/SessionCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

using namespace vitrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<AdvisorDay> stored() {
    std::vector<AdvisorDay> days(3);
    days[0].date = QStringLiteral("2026-03-01");
    days[1].date = QStringLiteral("2026-03-03");
    days[2].date = QStringLiteral("2026-03-05");
    return days;
}

void exercise(const SessionCodec::Incoming& in) {
    static const PhoneLibrary previous{{SessionCodec::kHistoryKey, QStringLiteral("[]")}};
    for (bool authenticated : {false, true}) {
        const SessionCodec::Decision d = SessionCodec::decide(in, QStringLiteral("042917"), authenticated);
        if (!authenticated)
            check(d.is<SessionCodec::Decision::HelloOk>() || d.is<SessionCodec::Decision::Refused>() ||
                  d.is<SessionCodec::Decision::SchemaMismatch>());
        std::optional<PhoneLibrary> entries;
        std::vector<AdvisorDay> days;
        if (const auto* r = d.get<SessionCodec::Decision::Replace>()) {
            days = SessionCodec::merging(r->days, {});
            entries = r->entries;
        } else if (const auto* m = d.get<SessionCodec::Decision::Merge>()) {
            days = SessionCodec::merging(m->days, stored());
            entries = m->entries;
        } else if (const auto* l = d.get<SessionCodec::Decision::Library>()) {
            entries = l->entries;
        }
        // One day per date, in date order.
        for (size_t i = 1; i < days.size(); ++i)
            check(days[i - 1].date != days[i].date);
        if (entries) {
            const PhoneLibrary kept = SessionCodec::keepingHistory(*entries, previous);
            check(kept.contains(SessionCodec::kHistoryKey));
        }
    }
}

// The days of a line as decoded against the days Qt's reading gives.
void daysAsQt(const std::string& line) {
    const QByteArray bytes(line.data(), qsizetype(line.size()));
    const auto ours = SessionCodec::Incoming::decode(bytes);
    const auto parsed = json::parse(bytes);
    if (!ours || !parsed || !parsed->isObject()) return;
    const QJsonValue v = parsed->toObject().value(QLatin1StringView("days"));
    std::optional<std::vector<AdvisorDay>> qt;
    if (v.isArray()) qt = lossyList<AdvisorDay>(v.toArray(), &AdvisorDay::fromJson);
    check(ours->days == qt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<size_t> cuts;
    const int pieces = provider.ConsumeIntegralInRange<int>(1, 8);
    for (int i = 1; i < pieces; ++i)
        cuts.push_back(provider.ConsumeIntegralInRange<size_t>(0, 64));
    const std::string stream = provider.ConsumeRemainingBytesAsString();
    daysAsQt(stream);

    LineBuffer whole;
    const std::vector<LineEvent> expected =
        whole.append(QByteArrayView(stream.data(), qsizetype(stream.size())));

    LineBuffer cut;
    std::vector<LineEvent> got;
    size_t at = 0;
    for (size_t n : cuts) {
        n = std::min(n, stream.size() - at);
        for (LineEvent& e : cut.append(QByteArrayView(stream.data() + at, qsizetype(n))))
            got.push_back(std::move(e));
        at += n;
    }
    for (LineEvent& e : cut.append(QByteArrayView(stream.data() + at, qsizetype(stream.size() - at))))
        got.push_back(std::move(e));
    check(got == expected);
    check(cut.size() == whole.size());

    for (const LineEvent& e : expected) {
        if (const auto* m = e.get<LineEvent::Message>()) {
            exercise(m->incoming);
        } else if (const auto* bad = e.get<LineEvent::Invalid>()) {
            check(!bad->reason.isEmpty() && bad->reason != QStringLiteral("unknown"));
        }
    }
    return 0;
}
