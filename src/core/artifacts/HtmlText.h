#pragma once

#include <QByteArray>
#include <QString>

namespace vitrel::HtmlText {

// JSON bytes made safe inside a <script> element: "<", ">" and "&" become
// \u003c, \u003e and \u0026, which JSON reads back as the same characters,
// so no stored text can close the element or open a comment.
QString scriptSafeJson(const QByteArray& json);

} // namespace vitrel::HtmlText
