#pragma once

#include "common/Result.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace vitrel {

// The one error of every model call. Its description is the sentence the person
// sees, unchanged. Errors raised by the advisor itself carry only that sentence;
// errors of the layer underneath (transport, JSON reading, on-device generation)
// also keep their technical text, which the answer ladder reads when it decides
// whether a smaller budget could help.
class AdvisorError {
public:
    explicit AdvisorError(QString description) : m_description(std::move(description)) {}

    // A failure of the layer underneath: `description` is what the person sees,
    // `detail` the underlying library's own text.
    static AdvisorError platform(QString description, QString detail) {
        AdvisorError e(std::move(description));
        e.m_detail = std::move(detail);
        e.m_platform = true;
        return e;
    }

    const QString& description() const { return m_description; }
    const QString& detail() const { return m_detail; }
    bool isPlatform() const { return m_platform; }

    // The text the answer ladder classifies: the sentence alone for our own
    // errors; the sentence, a space and the technical text for the others.
    QString ladderText() const {
        return m_platform ? m_description + QLatin1Char(' ') + m_detail : m_description;
    }

    bool operator==(const AdvisorError&) const = default;

private:
    QString m_description;
    QString m_detail;
    bool m_platform = false;
};

// A model call's value or its error.
template <typename T> using AdvisorResult = Result<T, AdvisorError>;

} // namespace vitrel
