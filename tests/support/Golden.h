#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Golden outputs: a value's canonical dump checked against the text kept under
// tests/data/golden/<suite>/<test>.txt, one entry per label. The dump is JSON:
// a record is the array of its fields in declaration order, an optional is its
// value or null, a map keyed by text is an object in the map's order, an
// instant is its UTC time with milliseconds. With VITREL_WRITE_GOLDEN=1 in the
// environment a test writes its file anew from what it computes instead.
namespace vitrel::test {

namespace golden {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVariant : std::false_type {};
template <class... T> struct IsVariant<std::variant<T...>> : std::true_type {};
template <class T> struct IsPointer : std::false_type {};
template <class T> struct IsPointer<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsPointer<std::unique_ptr<T>> : std::true_type {};

// Converts to any field type, so that `T{AnyField{}...}` tells how many
// fields an aggregate has. Not to the types whose constructors take anything
// (that would be ambiguous).
struct AnyField {
    template <class T>
    requires(!IsOptional<T>::value && !IsVariant<T>::value)
    operator T() const; // never defined: only used unevaluated
};

template <class T, std::size_t... I> constexpr bool bracesTake(std::index_sequence<I...>) {
    return requires {
        T{(void(I), AnyField{})...};
    };
}

template <class T, std::size_t N = 0> constexpr std::size_t fieldCount() {
    if constexpr (N < 64 && bracesTake<T>(std::make_index_sequence<N + 1>{}))
        return fieldCount<T, N + 1>();
    else
        return N;
}

template <class T>
concept TupleLike = requires {
    std::tuple_size<T>::value;
};
template <class T>
concept MapLike = requires(const T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin()->second;
};
template <class T>
concept RangeLike = requires(const T& r) {
    r.begin();
    r.end();
};

class Dump {
public:
    QByteArray text;

    template <class T> void value(const T& v) {
        if constexpr (std::is_same_v<T, QString>) {
            string(v);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            bytes(v);
        } else if constexpr (std::is_same_v<T, QChar>) {
            string(QString(v));
        } else if constexpr (std::is_same_v<T, bool>) {
            text += v ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            text += QByteArray::number(qint64(std::underlying_type_t<T>(v)));
        } else if constexpr (std::is_integral_v<T>) {
            text += std::is_signed_v<T> ? QByteArray::number(qint64(v)) : QByteArray::number(quint64(v));
        } else if constexpr (std::is_floating_point_v<T>) {
            number(double(v));
        } else if constexpr (std::is_same_v<T, QDate>) {
            v.isValid() ? string(v.toString(Qt::ISODate)) : void(text += "null");
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            v.isValid() ? string(v.toUTC().toString(Qt::ISODateWithMs)) : void(text += "null");
        } else if constexpr (std::is_same_v<T, QUuid>) {
            string(v.toString(QUuid::WithoutBraces));
        } else if constexpr (std::is_same_v<T, QJsonValue>) {
            json(v);
        } else if constexpr (std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>) {
            json(QJsonValue(v));
        } else if constexpr (IsOptional<T>::value || IsPointer<T>::value) {
            v ? value(*v) : void(text += "null");
        } else if constexpr (IsVariant<T>::value) {
            text += "{\"" + QByteArray::number(qint64(v.index())) + "\":";
            std::visit([this](const auto& x) { value(x); }, v);
            text += '}';
        } else if constexpr (TupleLike<T>) {
            std::apply([this](const auto&... x) { fields(x...); }, v);
        } else if constexpr (MapLike<T>) {
            map(v);
        } else if constexpr (RangeLike<T>) {
            text += '[';
            bool first = true;
            for (const auto& x : v) {
                if (!std::exchange(first, false)) text += ',';
                value(x);
            }
            text += ']';
        } else if constexpr (requires { goldenFields(v); }) {
            value(goldenFields(v)); // a class that names its fields itself
        } else if constexpr (std::is_aggregate_v<T>) {
            record(v);
        } else {
            static_assert(std::is_aggregate_v<T>, "no canonical dump for this type");
        }
    }

    template <class... F> void fields(const F&... f) {
        text += '[';
        bool first = true;
        ((std::exchange(first, false) ? void() : void(text += ','), value(f)), ...);
        text += ']';
    }

private:
    void string(const QString& s);
    void bytes(const QByteArray& b);
    void number(double d);
    void json(const QJsonValue& v);

    template <class M> void map(const M& m) {
        constexpr bool textKeys = std::is_same_v<typename M::key_type, QString>;
        text += textKeys ? '{' : '[';
        bool first = true;
        for (const auto& [k, x] : m) {
            if (!std::exchange(first, false)) text += ',';
            if constexpr (textKeys) {
                string(k);
                text += ':';
                value(x);
            } else {
                fields(k, x);
            }
        }
        text += textKeys ? '}' : ']';
    }

    template <class T> void record(const T& v) {
        constexpr std::size_t N = fieldCount<T>();
        static_assert(N > 0 && N < 64, "a record for the canonical dump has 1 to 63 fields");
        if constexpr (false) {
        }
#include "GoldenFields.inc"
    }
};

// One value's dump; the elements of a top-level list each on a line.
template <class T> QByteArray dump(const T& v) {
    Dump d;
    if constexpr (RangeLike<T> && !MapLike<T> && !std::is_same_v<T, QString> &&
                  !std::is_same_v<T, QByteArray> && !std::is_same_v<T, QJsonArray>) {
        d.text += "[\n";
        bool first = true;
        for (const auto& x : v) {
            if (!std::exchange(first, false)) d.text += ",\n";
            d.value(x);
        }
        d.text += "\n]";
    } else {
        d.value(v);
    }
    return d.text;
}

} // namespace golden

// The golden file of the running test. Each check names its kind of value;
// the entries are labelled by kind and count ("nights 3": the third check of
// nights in the test). Each label is checked once; an entry of the file that
// no check asked for fails the test, so a loop that stops early is noticed.
class Golden {
public:
    Golden();
    ~Golden();
    Golden(const Golden&) = delete;
    Golden& operator=(const Golden&) = delete;

    template <class T>::testing::AssertionResult check(const QString& kind, const T& value) {
        return checkText(kind, golden::dump(value));
    }

    // For values too large to keep: the SHA-256 of the dump and its length.
    template <class T>::testing::AssertionResult checkDigest(const QString& kind, const T& value) {
        return checkText(kind, digest(golden::dump(value)));
    }

private:
    ::testing::AssertionResult checkText(const QString& kind, const QByteArray& text);
    static QByteArray digest(const QByteArray& text);

    QString m_path;
    bool m_writing = false;
    std::vector<std::pair<QString, QByteArray>> m_entries; // in the file's order
    std::map<QString, int> m_counts;                       // checks made of each kind
    std::map<QString, bool> m_checked;
};

} // namespace vitrel::test
