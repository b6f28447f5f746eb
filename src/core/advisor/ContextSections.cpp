/*
 * Takes a sectioned health text apart in one pass over its lines, sending each line to the list of
 * the heading last seen.
 */
#include "advisor/ContextSections.h"

#include "advisor/PromptFit.h"

namespace vitrel::ContextSections {

std::optional<Parts> split(const QString& text) {
    const QStringList lines = PromptFit::detail::lines(text);
    if (!lines.contains(questionDataHeading) && !lines.contains(standingHeading)) return std::nullopt;
    QStringList lead, question, standing;
    QStringList* current = &lead;
    for (const QString& line : lines) {
        // The heading itself is not kept. A heading that comes twice goes on filling the same
        // list.
        if (line == questionDataHeading)
            current = &question;
        else if (line == standingHeading)
            current = &standing;
        else
            current->append(line);
    }
    const QString nl = QStringLiteral("\n");
    return Parts{lead.join(nl).trimmed(), question.join(nl).trimmed(), standing.join(nl).trimmed()};
}

} // namespace vitrel::ContextSections
