#pragma once

#include <QString>

namespace vitrel {

// One line of a Lab receipt: a short dotted id ("m.gap"), its label and its
// value as text. Models cite the id in brackets after each number they use.
struct LabField {
    QString id;
    QString label;
    QString value;

    // "[id] label: value".
    QString line() const {
        return QStringLiteral("[") + id + QStringLiteral("] ") + label + QStringLiteral(": ") + value;
    }

    bool operator==(const LabField&) const = default;
};

} // namespace vitrel
