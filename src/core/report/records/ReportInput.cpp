#include "report/records/ReportInput.h"

#include "advisor/AIGate.h"
#include "report/records/RecordJson.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportJson.h"

namespace vitrel {

namespace {

// A missing or null key is absent; anything but an object of texts fails.
std::optional<std::map<QString, QString>> textMap(const QJsonObject& o, const QString& key,
                                                  recordjson::Fields& f) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isObject()) {
        f.fail();
        return std::nullopt;
    }
    std::map<QString, QString> out;
    const QJsonObject m = v.toObject();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (!it.value().isString()) {
            f.fail();
            return std::nullopt;
        }
        out[it.key()] = it.value().toString();
    }
    return out;
}

std::optional<QStringList> optionalTexts(const QJsonObject& o, const QString& key, recordjson::Fields& f) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return f.texts(key);
}

} // namespace

QString ReportInput::periodText() const {
    return ReportFormat::period(from, to);
}

ReportRegistry ReportInput::registryForModel(const AIGate& gate) const {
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
    if (notes) o.insert(QStringLiteral("notes"), recordjson::textArray(*notes));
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
    const QJsonObject o = value.toObject();
    recordjson::Fields f(o);
    ReportInput in;
    const auto registry = ReportRegistry::fromJson(f.value(QStringLiteral("registry")));
    in.candidates = reportjson::list<ReportCandidate>(f, QStringLiteral("candidates"));
    const auto coverage = ReportCoverage::fromJson(f.value(QStringLiteral("coverage")));
    in.from = f.text(QStringLiteral("from"));
    in.to = f.text(QStringLiteral("to"));
    in.compareFrom = f.optionalText(QStringLiteral("compareFrom"));
    in.compareTo = f.optionalText(QStringLiteral("compareTo"));
    in.source = f.text(QStringLiteral("source"));
    in.notes = optionalTexts(o, QStringLiteral("notes"), f);
    in.aliases = textMap(o, QStringLiteral("aliases"), f);
    if (!f.ok() || !registry || !coverage) return std::nullopt;
    in.registry = *registry;
    in.coverage = *coverage;
    return in;
}

} // namespace vitrel
