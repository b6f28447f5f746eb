#pragma once

#include "advisor/AdvisorError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace vitrel::ReplyJson {

// A reply body read as JSON (an object or an array at the top); a body that is
// no JSON is the reading error of the layer underneath.
AdvisorResult<QJsonValue> parse(const QByteArray& body);

// A request body written as compact JSON; fails only on a number JSON cannot hold.
AdvisorResult<QByteArray> write(const QJsonObject& body);

// The elements of an array in which every element is an object; absent for
// anything else.
std::optional<QList<QJsonObject>> objects(const QJsonValue& value);

} // namespace vitrel::ReplyJson
