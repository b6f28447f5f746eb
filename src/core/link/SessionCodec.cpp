#include "link/SessionCodec.h"

#include "common/Json.h"
#include "common/JsonSimd.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "phone/CorpusRead.h"

#include <QJsonArray>
#include <QJsonObject>

#include <simdjson.h>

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
std::optional<qint64> schemaOf(const QJsonValue& v) {
    if (auto exact = lenientInt(v)) return exact;
    if (auto d = json::numberOrText(v))
        return *d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return std::nullopt;
}

std::optional<qint64> schemaOf(const QJsonObject& o) {
    return schemaOf(o.value(QLatin1StringView("schema")));
}

// A code typed as a number arrives as that number's text ("123456.0"), which
// never equals a six-digit code.
std::optional<QString> codeOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

std::optional<QString> codeOf(const QJsonObject& o) {
    return codeOf(o.value(QLatin1StringView("code")));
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

namespace {

// The line read by Qt: the reading every other reading must equal, and the
// one that words the errors.
Result<Incoming> decodeWithQt(QByteArrayView line) {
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

QString textOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The line read by simdjson, when it reads as Qt reads it and holds a phone
// message; absent for anything else, which Qt then reads (and words).
std::optional<Incoming> decodeFast(QByteArrayView line) {
    using simdjson::dom::element;
    // Kept between lines: a send's line is copied into a buffer grown once.
    thread_local json::PaddedParser parser;
    const std::optional<element> parsed = parser.parse(line);
    if (!parsed) return std::nullopt;
    const element root = *parsed;
    if (!root.is_object() || !json::readsAsQt(root, std::string_view(line.data(), size_t(line.size()))))
        return std::nullopt;

    // Of two members with one name the later stands, as Qt keeps it.
    std::optional<element> type, schema, deviceName, code, profile, days, entries, history, receive;
    const simdjson::dom::object o = root.get_object().value_unsafe();
    for (auto m : o) {
        const std::string_view k = m.key;
        if (k == "type") type = m.value;
        else if (k == "schema") schema = m.value;
        else if (k == "deviceName") deviceName = m.value;
        else if (k == "code") code = m.value;
        else if (k == "profile") profile = m.value;
        else if (k == "days") days = m.value;
        else if (k == "entries") entries = m.value;
        else if (k == "history") history = m.value;
        else if (k == "receive") receive = m.value;
    }
    if (!type || !type->is_string()) return std::nullopt;
    const auto text = [](const std::optional<element>& e) -> std::optional<QString> {
        if (!e || !e->is_string()) return std::nullopt;
        return textOf(e->get_string().value_unsafe());
    };

    Incoming in;
    in.type = *text(type);
    if (schema) in.schema = schemaOf(json::toQJsonValue(*schema));
    in.deviceName = text(deviceName);
    if (code) in.code = codeOf(json::toQJsonValue(*code));
    in.profile = text(profile);
    // The days straight from the elements, read by the rules of AdvisorDay::fromJson.
    if (days && days->is_array()) in.days = CorpusRead::days(days->get_array().value_unsafe());
    if (entries && entries->is_object()) {
        // All or nothing: one value that is not a text makes the whole map absent.
        const simdjson::dom::object map = entries->get_object().value_unsafe();
        PhoneLibrary library;
        bool allTexts = true;
        for (auto m : map) {
            if (!m.value.is_string()) {
                allTexts = false;
                break;
            }
            library.insert_or_assign(textOf(m.key), textOf(m.value.get_string().value_unsafe()));
        }
        if (allTexts) in.entries = std::move(library);
    }
    in.history = text(history);
    if (receive && receive->is_bool()) in.receive = receive->get_bool().value_unsafe();
    return in;
}

} // namespace

Result<Incoming> Incoming::decode(QByteArrayView line) {
    if (auto fast = decodeFast(line)) return std::move(*fast);
    return decodeWithQt(line);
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
