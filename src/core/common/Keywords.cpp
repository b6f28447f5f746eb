#include "common/Keywords.h"

#include "common/Regex.h"
#include "common/Text.h"

#include <unordered_map>

namespace vitrel {

namespace KeywordMatch {

namespace {

QRegularExpression compile(const QString& keyword) {
    QString p = QStringLiteral("\\b") + QRegularExpression::escape(keyword);
    if (graphemeCount(keyword) < 4) p += QStringLiteral("s?\\b");
    return regex(p);
}

} // namespace

QRegularExpression pattern(const QString& keyword) {
    // The keyword lists are fixed tables, so the cache stays small; the cap only
    // guards against a caller that passes words of its own.
    thread_local std::unordered_map<QString, QRegularExpression> cache;
    if (auto it = cache.find(keyword); it != cache.end()) return it->second;
    if (cache.size() >= 1024) cache.clear();
    return cache.emplace(keyword, compile(keyword)).first->second;
}

bool contains(const QString& text, const QString& keyword) {
    const QRegularExpression re = pattern(keyword);
    if (!re.isValid()) return text.contains(keyword);
    return re.match(text).hasMatch();
}

bool any(const QString& text, const QStringList& keywords) {
    for (const QString& k : keywords)
        if (contains(text, k)) return true;
    return false;
}

} // namespace KeywordMatch

QString normalizedQuestion(const QString& question) {
    static const QRegularExpression vo2Max = regex(QStringLiteral("vo2\\s+max"));
    QString t = question.toLower();
    t.replace(QChar(0x2082), QChar(u'2'));
    t.replace(vo2Max, QStringLiteral("vo2max"));
    return t;
}

} // namespace vitrel
