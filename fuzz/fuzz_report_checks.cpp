// A model's reply is untrusted text. Whatever it holds, cutting the JSON out,
// reading it, validating it and checking its words must finish, and what
// survives must pass the checks again unchanged.
#include "common/Json.h"
#include "report/checks/ReportCopy.h"
#include "report/checks/ReportDirection.h"
#include "report/records/ReportDraft.h"
#include "report/writer/ReportNarrowSpec.h"
#include "report/checks/ReportValidator.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <variant>

using namespace vitrel;

namespace {

// Label repeats the id and display is the same "x" for every fact, so facts differ only by id,
// value, unit and series. A null series leaves that field unset.
ReportFact fact(const char* id, double value, const char* unit, const char* series = nullptr) {
    ReportFact f;
    f.id = QString::fromUtf8(id);
    f.label = f.id;
    f.display = QStringLiteral("x");
    f.value = value;
    f.unit = QString::fromUtf8(unit);
    f.calc = QStringLiteral("fuzz v1");
    if (series) f.series = QString::fromUtf8(series);
    return f;
}

// Nine daily points whose value is the day number. The previous period ends on the 4th and the
// current one starts on the 5th, so they split four days to five without overlap. Paired series
// also carry a second number per point, equal to the first.
ReportSeries series(const char* id, const char* unit, const char* format, bool paired) {
    ReportSeries s;
    s.id = QString::fromUtf8(id);
    s.unit = QString::fromUtf8(unit);
    s.format = QString::fromUtf8(format);
    // Days stay single digits because the date text supplies the leading zero: 10 would give
    // "2026-03-010".
    for (int d = 1; d <= 9; ++d)
        s.points.push_back({QStringLiteral("2026-03-0%1").arg(d),
                            double(d),
                            paired ? std::optional<double>(d) : std::nullopt,
                            {}});
    s.currentFrom = QStringLiteral("2026-03-05");
    s.previousTo = QStringLiteral("2026-03-04");
    if (paired) s.xFormat = QStringLiteral("clock");
    return s;
}

// Built on the first call and shared by every later input, so results depend on the input bytes
// alone.
const ReportRegistry& registry() {
    static const ReportRegistry r = [] {
        ReportRegistry out;
        out.facts = {fact("fact_a", 7, "h", "series_a"), fact("fact_b", 6, "h"), fact("fact_d", 1, "h"),
                     fact("fact_n", 3, "nights"), fact("fact_t", 5, "nights")};
        out.series = {series("series_a", "h", "hours", false), series("series_s", "", "share", false),
                      series("series_p", "min", "count", true)};
        out.actions = {{QStringLiteral("action_a"), QStringLiteral("Do a")}};
        // The third id holds the difference of the first two: 7 - 6 = 1, as set in the facts
        // above.
        out.pairs = {{QStringLiteral("fact_a"), QStringLiteral("fact_b"), QStringLiteral("fact_d")}};
        return out;
    }();
    return r;
}

// Only the key's ending counts: of the two candidates in passed(), "sleep.duration.week_up" gives
// positive and "caffeine.onboard.sleep" gives attention.
QString tone(const ReportCandidate& c) {
    return c.key.endsWith(QLatin1String("_up")) ? QStringLiteral("positive") : QStringLiteral("attention");
}

std::vector<ReportCandidate> passed() {
    ReportCandidate up;
    up.key = QStringLiteral("sleep.duration.week_up");
    up.direction = ReportCandidate::Direction::up;
    ReportCandidate link;
    link.key = QStringLiteral("caffeine.onboard.sleep");
    link.direction = ReportCandidate::Direction::down;
    return {up, link};
}

// Blocks the checks let through pass them again as they are.
void requireStable(const ReportValidation& v, const ReportBudget& budget) {
    if (v.passedCount() < 0 || v.passedCount() > 5) std::abort();
    // A fatal result must carry no blocks at all, not a partial report.
    if (v.fatal && !v.blocks.isEmpty()) std::abort();
    if (qint64(v.blocks.size()) > budget.maxBlocks) std::abort();
    for (const ReportBlock& b : v.blocks) {
        if (ReportValidator::refProblem(b, registry())) std::abort();
        if (!std::holds_alternative<ReportCopy::Ok>(ReportCopy::check(b))) std::abort();
    }
    const ReportValidation again = ReportValidator::check(v.blocks, registry(), budget, std::nullopt);
    if (again.blocks != v.blocks || !again.issues.isEmpty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Malformed UTF-8 becomes replacement characters, so any bytes make a usable string.
    const QString reply = QString::fromUtf8(bytes);
    // Input length picks the settings: 20 bytes give 20 % 9 = 2 here and, being even, no fallback
    // below; 21 give 3 and a fallback.
    const ReportBudget budget{2, qint64(size % 9)};
    const ReportBlock fallback = ReportBlock::Chart{
        QStringLiteral("bars"), {QStringLiteral("series_a")}, QStringLiteral("full"), std::nullopt};

    const std::optional<QString> cut = ReportValidator::extractJSON(reply);
    // The cut must be one unbroken piece of the reply, from brace to brace, not a repaired copy.
    if (cut && (!cut->startsWith(u'{') || !cut->endsWith(u'}') || !reply.contains(*cut))) std::abort();

    const ReportValidation v = ReportValidator::validate(
        reply, registry(), budget, size % 2 ? std::optional<ReportBlock>(fallback) : std::nullopt);
    requireStable(v, budget);
    if (!cut && !v.fatal) std::abort();

    // Applying directions may drop blocks but must not add any.
    const ReportDirection::Applied applied =
        ReportDirection::apply(v.blocks, passed(), {QStringLiteral("Sleep rose"), std::nullopt}, tone);
    if (applied.blocks.size() > v.blocks.size()) std::abort();
    // The result is ignored: the call only has to finish.
    ReportDirection::toneLine(passed(), tone);

    if (cut) {
        const Result<QJsonValue> parsed = json::parse(cut->toUtf8());
        // Reading the draft directly reaches check() without validate(), this time with a fallback
        // whatever the length.
        const ReportRead<ReportDraft> draft = ReportDraft::readText(cut->toUtf8());
        if (draft.ok())
            requireStable(ReportValidator::check(draft->blocks, registry(), budget, fallback), budget);
        if (parsed) {
            if (const std::optional<ReportNarrowSpec> spec = ReportNarrowSpec::fromJson(parsed.value())) {
                // Optionals are compared, so a spec that fails to read back aborts just as a
                // changed one does.
                if (ReportNarrowSpec::fromJson(spec->toJson()) != spec) std::abort();
                // A spec can parse where the draft does not; it is then applied to an empty page.
                const QList<ReportBlock> page = draft.ok() ? draft->blocks : QList<ReportBlock>();
                requireStable(
                    ReportValidator::check(spec->blocks(page, registry()), registry(), budget, fallback),
                    budget);
            }
        }
    }
    return 0;
}
