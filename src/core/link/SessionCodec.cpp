#include "link/SessionCodec.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace vitrel::SessionCodec {

namespace {

std::optional<QString> text(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// A whole number, or a number or numeric text rounded half away from zero. A
// number too large for 64 bits still names a schema, just not ours: it is kept
// at the nearest end of the range instead of vanishing, so the line is refused.
std::optional<qint64> schemaOf(const QJsonObject& o) {
    const QString key = QStringLiteral("schema");
    if (auto exact = lenientInt(o, key)) return exact;
    if (auto d = lenientDouble(o, key))
        return *d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return std::nullopt;
}

// A code typed as a number arrives as that number's text ("123456.0"), which
// never equals a six-digit code.
std::optional<QString> codeOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("code"));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

std::optional<std::vector<AdvisorDay>> daysOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("days"));
    if (!v.isArray()) return std::nullopt;
    return lossyList<AdvisorDay>(v.toArray(), &AdvisorDay::fromJson);
}

// All or nothing: one value that is not a text makes the whole map absent.
std::optional<PhoneLibrary> entriesOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("entries"));
    if (!v.isObject()) return std::nullopt;
    const QJsonObject object = v.toObject();
    PhoneLibrary entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        entries.insert_or_assign(it.key(), it.value().toString());
    }
    return entries;
}

QByteArray error(const char* message) {
    return QByteArrayLiteral("{\"type\":\"error\",\"message\":\"") + message + QByteArrayLiteral("\"}\n");
}

} // namespace

Result<Incoming> Incoming::decode(QByteArrayView line) {
    using R = Result<Incoming>;
    auto parsed = json::parse(QByteArray::fromRawData(line.data(), line.size()));
    if (!parsed) return R::failure(parsed.error());
    if (!parsed->isObject()) return R::failure(QStringLiteral("wrong type at "));
    const QJsonObject o = parsed->toObject();

    const QJsonValue type = o.value(QLatin1StringView("type"));
    if (type.isUndefined()) return R::failure(QStringLiteral("missing type at "));
    if (type.isNull()) return R::failure(QStringLiteral("empty value at type"));
    if (!type.isString()) return R::failure(QStringLiteral("wrong type at type"));

    Incoming in;
    in.type = type.toString();
    in.schema = schemaOf(o);
    in.deviceName = text(o, QLatin1StringView("deviceName"));
    in.code = codeOf(o);
    in.profile = text(o, QLatin1StringView("profile"));
    in.days = daysOf(o);
    in.entries = entriesOf(o);
    in.history = text(o, QLatin1StringView("history"));
    const QJsonValue receive = o.value(QLatin1StringView("receive"));
    if (receive.isBool()) in.receive = receive.toBool();
    return in;
}

std::optional<PhoneLibrary> Incoming::library() const {
    if (!history) return entries;
    PhoneLibrary out = entries.value_or(PhoneLibrary{});
    out.insert_or_assign(kHistoryKey, *history);
    return out;
}

Decision decide(Incoming incoming, const QString& expectedCode, bool authenticated) {
    if (incoming.schema && *incoming.schema != 1) return {Decision::SchemaMismatch{}};
    if (!authenticated) {
        if (incoming.type == QLatin1StringView("hello") && incoming.code && *incoming.code == expectedCode)
            return {Decision::HelloOk{}};
        return {Decision::Refused{}};
    }
    auto days = [&incoming] { return std::move(incoming.days).value_or(std::vector<AdvisorDay>{}); };
    if (incoming.type == QLatin1StringView("corpus"))
        return {Decision::Replace{incoming.profile.value_or(QString()), days(), incoming.library()}};
    if (incoming.type == QLatin1StringView("days")) return {Decision::Merge{days(), incoming.library()}};
    if (incoming.type == QLatin1StringView("library"))
        return {Decision::Library{incoming.library().value_or(PhoneLibrary{})}};
    return {Decision::Ignore{}};
}

std::vector<AdvisorDay> merging(std::vector<AdvisorDay> days, std::vector<AdvisorDay> into) {
    // Stored days first, then the sent ones: after a stable sort by date the last
    // of each run of equal dates is the one that wins. The days themselves are
    // large, so only their positions are sorted and each day moves once.
    const size_t stored = into.size();
    const size_t n = stored + days.size();
    auto at = [&](size_t i) -> AdvisorDay& { return i < stored ? into[i] : days[i - stored]; };

    // Dates are phone text: equal when canonically equivalent, ordered by scalar
    // values.
    std::vector<QString> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keys.push_back(textKey(at(i).date));
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return textLess(keys[a], keys[b]); });

    std::vector<AdvisorDay> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const bool lastOfItsDate = i + 1 == n || keys[order[i + 1]] != keys[order[i]];
        if (lastOfItsDate) out.push_back(std::move(at(order[i])));
    }
    return out;
}

PhoneLibrary keepingHistory(PhoneLibrary incoming, const PhoneLibrary& previous) {
    if (incoming.contains(kHistoryKey)) return incoming;
    const auto it = previous.find(kHistoryKey);
    if (it != previous.end()) incoming.insert_or_assign(kHistoryKey, it->second);
    return incoming;
}

QString failure(QByteArrayView line) {
    auto decoded = Incoming::decode(line);
    return decoded ? QStringLiteral("unknown") : decoded.error();
}

QByteArray okLine() {
    return QByteArrayLiteral("{\"type\":\"ok\"}\n");
}

QByteArray helloLine(QByteArrayView deviceNameLiteral) {
    QByteArray line = QByteArrayLiteral("{\"type\":\"hello\",\"schema\":1,\"deviceName\":");
    line.append(deviceNameLiteral);
    line.append("}\n");
    return line;
}

QByteArray errorLine(Refusal refusal) {
    switch (refusal) {
    case Refusal::Busy:
        return error("This Mac is already in a session.");
    case Refusal::PairingRefused:
        return error("Pairing code refused.");
    case Refusal::SchemaMismatch:
        return error("This Mac expects schema 1.");
    case Refusal::TooLarge:
        return error("The send is larger than this Mac accepts (64 MB).");
    case Refusal::Unreadable:
        return error("The Mac could not read this send. Update Vitrel on both, then send again.");
    }
    return error("The Mac could not read this send. Update Vitrel on both, then send again.");
}

} // namespace vitrel::SessionCodec
