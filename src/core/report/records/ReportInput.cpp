/*
 * Stores and restores what a report run starts from, and derives the registry form that models are
 * given. toJson() and fromJson() mirror each other: an absent optional is left out, so reading
 * back keeps absent and empty apart. The reader collects failures while the keys are read, and
 * fromJson() tests it once, before it returns anything.
 */
#include "report/records/ReportInput.h"

#include "advisor/AIGate.h"
#include "common/JsonRecord.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportJson.h"

namespace vitrel {

namespace {

// A missing or null key is absent; anything but an object of texts fails.
std::optional<std::map<QString, QString>> textMap(jsonrecord::Reader& f, const char* key) {
    // An absent key and a wrong type both return nullopt; only the failure recorded in f tells
    // them apart, so the caller must test f.ok().
    const QJsonValue v = f.present(key);
    if (v.isUndefined()) return std::nullopt;
    const QString wrong = QString::fromLatin1(key) + QStringLiteral(": expected an object of texts");
    if (!v.isObject()) {
        f.fail(wrong);
        return std::nullopt;
    }
    std::map<QString, QString> out;
    const QJsonObject m = v.toObject();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (!it.value().isString()) {
            f.fail(wrong);
            return std::nullopt;
        }
        out[it.key()] = it.value().toString();
    }
    return out;
}

} // namespace

QString ReportInput::periodText() const {
    return ReportFormat::period(from, to);
}

ReportRegistry ReportInput::registryForModel(const AIGate& gate) const {
    // The gate filters first, and the aliases are then applied to what is left.
    return registry.forModel(gate).aliased(aliases);
}

ReportRegistry ReportInput::registryForModel(const PhoneLibrary& library, const QDateTime& now) const {
    return registryForModel(AIGate(library, now));
}

QJsonObject ReportInput::toJson() const {
    QJsonObject o{
        {QStringLiteral("registry"), registry.toJson()},
        {QStringLiteral("candidates"), reportjson::array(candidates)},
        {QStringLiteral("coverage"), coverage.toJson()},
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("source"), source},
    };
    reportjson::put(o, QStringLiteral("compareFrom"), compareFrom);
    reportjson::put(o, QStringLiteral("compareTo"), compareTo);
    if (notes) o.insert(QStringLiteral("notes"), jsonrecord::textArray(*notes));
    // An empty map is still written, as {}, so it comes back as present and empty.
    if (aliases) {
        QJsonObject m;
        for (const auto& [name, alias] : *aliases)
            m.insert(name, alias);
        o.insert(QStringLiteral("aliases"), m);
    }
    return o;
}

std::optional<ReportInput> ReportInput::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    jsonrecord::Reader f(value);
    ReportInput in;
    // registry and coverage stay optional until the final test because their own readers report
    // failure by an empty result, not through f.
    const auto registry = ReportRegistry::fromJson(f.value("registry"));
    in.candidates = f.list<ReportCandidate>("candidates", &ReportCandidate::fromJson);
    const auto coverage = ReportCoverage::fromJson(f.value("coverage"));
    in.from = f.text("from");
    in.to = f.text("to");
    in.compareFrom = f.optionalText("compareFrom");
    in.compareTo = f.optionalText("compareTo");
    in.source = f.text("source");
    in.notes = f.optionalTexts("notes");
    in.aliases = textMap(f, "aliases");
    if (!f.ok() || !registry || !coverage) return std::nullopt;
    in.registry = *registry;
    in.coverage = *coverage;
    return in;
}

} // namespace vitrel
