/*
 * Replaces the three characters byte by byte, which works because UTF-8 never uses ASCII values
 * inside a longer sequence, so other text passes through unchanged.
 */
#include "artifacts/HtmlText.h"

namespace vitrel::HtmlText {

QString scriptSafeJson(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size());
    for (char c : json) {
        switch (c) {
        case '<':
            out += "\\u003c";
            break;
        case '>':
            out += "\\u003e";
            break;
        case '&':
            out += "\\u0026";
            break;
        default:
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace vitrel::HtmlText
