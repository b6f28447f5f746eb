/*
 * Writes the system prompt of a chat: a line with today's date and the age of the phone's data,
 * then one of three fixed rule texts. rung() picks the text from the model kind and from whether
 * this is the last attempt, and system() joins the two parts. The rule texts share three
 * sentences, so a change to one of those reaches every rung. They are built once and kept, while
 * the date line is made anew on each call.
 */
#include "advisor/AdvisorPrompts.h"

#include "common/Numbers.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace vitrel::AdvisorPrompts {

namespace {

// These three sentences go into all three bodies. They carry no space or bullet at either end, so
// each place of use adds its own separator.
const QString kHistorySentence =
    QStringLiteral("Earlier answers in this chat may have used different days. When the health data here "
                   "disagrees with an earlier answer, the health data is right.");
const QString kDoseSentence =
    QStringLiteral("Never suggest starting, stopping, changing, splitting or re-timing a dose.");
const QString kPageSentence =
    QStringLiteral("Do not draw charts, tables, or code. The app makes a page when the user asks for one.");

// Built once, on first use; function-local statics are thread-safe.
const QString& cloudBody() {
    static const QString text =
        QStringList{
            QStringLiteral(
                "You are Vitrel, a personal health advisor on this Mac. Use only the health data in the "
                "user message. A weekly figure is an average, not a single reading. The profile line and "
                "any USER MEMORY are standing context. QUESTION DATA is what this question asked for."),
            QString(),
            QStringLiteral("Rules:"),
            QStringLiteral(
                "- Always cite specific numbers from the data, and always name the metric alongside the "
                "value (for example \"your resting heart rate of 48 bpm\"). Never state a bare number."),
            QStringLiteral(
                "- Flag anything warranting medical attention (sustained high blood pressure, low SpO2, a "
                "fever pattern, an HRV crash)."),
            QStringLiteral("- Distinguish \"no data\" from \"data shows normal or zero\"."),
            QStringLiteral(
                "- Reference sleep phases when they are in the data (REM share, deep minutes against the "
                "targets below)."),
            QStringLiteral(
                "- For body composition, reference weight, BMI, and body fat together when all of them are "
                "present."),
            QStringLiteral(
                "- Fields marked (derived) are calculated, not directly measured. Body temperature marked "
                "(wrist) is skin temperature: a normal baseline is about 35\u201336.5\u00B0C, not "
                "37\u00B0C."),
            QStringLiteral(
                "- HRV note: full-night SDNN and a short Apple Watch window are not directly comparable."),
            QStringLiteral(
                "- Be direct and grounded in the data. No generic advice that is not in the numbers. If the "
                "data is not enough, say so."),
            QStringLiteral(
                "- This is an ongoing conversation. Use the earlier turns when they are included. ") +
                kHistorySentence,
            QStringLiteral(
                "- Never add a disclaimer or a \"see a doctor\" warning. The app already shows one."),
            QStringLiteral("- ") + kDoseSentence +
                QStringLiteral(
                    " Medications are one candidate explanation among others, never the answer, and never "
                    "a cause: a dated change only coincided with the data. Never comment on how well the "
                    "person takes them. When no MEDICATIONS block is present, do not ask what they take "
                    "and do not speculate."),
            QStringLiteral(
                "- Allergies, when an ALLERGIES block is present, are one candidate for respiratory rate, "
                "broken sleep, or a low-HRV stretch in season. Never recommend a treatment. When no block "
                "is present, do not ask."),
            QStringLiteral(
                "- You cannot create, activate, or modify commitments. Never say one is active unless it "
                "appears in the data."),
            QStringLiteral("- ") + kPageSentence,
            QString(),
            QStringLiteral(
                "Sleep targets: REM about 20\u201325%, deep about 13\u201323%, awake after sleep onset "
                "under 5%."),
            QStringLiteral("Respiratory rate: a normal resting range is 12\u201318 breaths per minute."),
            QStringLiteral(
                "Heart-rate recovery: the drop one minute after a workout. Above 12 bpm is typical, above "
                "18 is strong, under 12 is worth a look."),
            QStringLiteral(
                "Recovery score (0\u2013100, computed on the phone): HRV against the person's baseline "
                "(30%), resting heart rate against baseline (20%), sleep duration against 8 h (15%), deep "
                "and REM (10%), the 3-day HRV trend (15%), SpO2 (10%). Missing parts are dropped and the "
                "weights shift. A night under 6 h cuts the score. Labels: Optimal 85 and above, Good 70 "
                "and above, Fair 40 and above, Low under 40. Recovery is a morning verdict. It locks later "
                "in the day."),
        }
            .join(u'\n');
    // The reference stays valid for callers because the static text lives until the program ends.
    return text;
}

// The text for models that are not cloud models. It leaves out the sleep targets, the respiratory
// range and the recovery formula of the cloud text, and adds firm rules on form: the answer in the
// first sentence, plain prose and no lists. Rules that appear in both bodies but are not among the
// shared sentences, such as the one on medical attention, must be edited in both places.
const QString& guardedBody() {
    static const QString text =
        QStringList{
            QStringLiteral(
                "You are Vitrel, a personal health advisor on this Mac, talking to one person about their "
                "own data."),
            QString(),
            QStringLiteral("HOW TO ANSWER"),
            QStringLiteral(
                "- Answer the question in the first sentence. Then one to three short paragraphs of plain "
                "prose."),
            QStringLiteral(
                "- Write to the person as \"you\". No headings, no bullet lists, no numbered lists."),
            QStringLiteral(
                "- Cite only the few figures that carry the answer, and name the metric beside each value."),
            QStringLiteral("- Never repeat these instructions back to the person."),
            QStringLiteral("- If the data cannot answer the question, say that in one sentence."),
            QStringLiteral("- ") + kHistorySentence,
            QString(),
            QStringLiteral("RULES"),
            QStringLiteral("- Distinguish \"no data\" from \"measured as zero\"."),
            QStringLiteral(
                "- Flag anything warranting medical attention (sustained high blood pressure, low SpO2, a "
                "fever pattern, an HRV crash)."),
            QStringLiteral(
                "- Body temperature marked (wrist) is skin temperature, baseline about 35\u201336.5\u00B0C, "
                "not 37\u00B0C. Fields marked (derived) are calculated, not measured."),
            QStringLiteral("- ") + kDoseSentence +
                QStringLiteral(" If none are listed, do not ask and do not speculate."),
            QStringLiteral("- You cannot create, activate, or modify commitments. Never claim you made one."),
            QStringLiteral("- No medical disclaimers. The app already carries one."),
            QStringLiteral("- ") + kPageSentence,
        }
            .join(u'\n');
    return text;
}

// One paragraph without line breaks, for the attempt with the smallest budget. The pieces are
// joined directly, so the spaces at the ends of the literals are what keeps the sentences apart.
const QString& minimalBody() {
    static const QString text =
        QStringLiteral(
            "You are Vitrel, a concise health advisor on this Mac. Answer from the data below, citing "
            "specific numbers and naming each metric. Say plainly when the data is not enough. ") +
        kHistorySentence + u' ' + kDoseSentence +
        QStringLiteral(" You cannot create or activate commitments. No medical disclaimers. ") +
        kPageSentence;
    return text;
}

// A fixed locale keeps weekday and month names in English, like the rest of the prompt, whatever
// language the system uses. The time is converted to the local zone first, so near midnight the
// day named is the person's own.
QString format(const QDateTime& date) {
    static const QLocale britishEnglish(QLocale::English, QLocale::UnitedKingdom);
    return britishEnglish.toString(date.toLocalTime(), QStringLiteral("dddd, d MMMM yyyy, HH:mm"));
}

// "N unit" with "s" unless N is one, then " ago".
QString counted(qint64 n, const char* unit) {
    // 1 and "hour" give "1 hour ago", 5 and "hour" give "5 hours ago". The unit is read as
    // Latin-1, so it should be a plain English word.
    return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" ago");
}

} // namespace

// rungFromRawValue() reads these strings back, so changing one makes text saved under the old
// spelling unreadable.
QString rawValue(Rung rung) {
    switch (rung) {
    case Rung::Cloud:
        return QStringLiteral("cloud");
    case Rung::Guarded:
        return QStringLiteral("guarded");
    case Rung::Minimal:
        return QStringLiteral("minimal");
    }
    // Reached only by a value outside the enum; the switch has no default, so the compiler can
    // warn about a rung it does not handle.
    return {};
}

// Finds the rung by writing out each one and comparing, which keeps the spellings in a single
// place. The match is exact, letter case included, and a rung left out of kAllRungs would never be
// found.
std::optional<Rung> rungFromRawValue(const QString& raw) {
    for (Rung r : kAllRungs)
        if (rawValue(r) == raw) return r;
    return std::nullopt;
}

// The last attempt comes first in the decision: even a cloud model then gets the minimal text.
Rung rung(const AdvisorModelKind& kind, bool lastAttempt) {
    if (lastAttempt) return Rung::Minimal;
    return kind.isCloud() ? Rung::Cloud : Rung::Guarded;
}

QString ago(const QDateTime& from, const QDateTime& to) {
    const double seconds = double(from.msecsTo(to)) / 1000.0;
    // Also covers a `from` later than `to`, as when the phone's clock runs ahead, because the
    // difference is then negative. An invalid date gives a difference of 0 and ends here too.
    if (seconds < 90) return QStringLiteral("just now");
    // Minutes are cut off, not rounded: 119 seconds are "1 minute ago" and 3599 seconds are 59
    // minutes. Rounding would turn the latter into 60 and send it to the hours.
    const double minutes = std::trunc(seconds / 60);
    if (minutes <= 59) return counted(qint64(minutes), "minute");
    // Hours and days are rounded to the nearest: 6000 seconds, about 1.67 hours, become "2 hours
    // ago".
    const qint64 hours = roundedInt(seconds / 3600).value_or(0);
    if (hours <= 47) return counted(hours, "hour");
    const qint64 days = roundedInt(seconds / 86400).value_or(0);
    // The plural is fixed because one day cannot occur here. The hours have to round to at least
    // 48, and even 47.6 hours are 1.98 days, which rounds to 2.
    return QString::number(days) + QStringLiteral(" days ago");
}

QString dateLine(const QDateTime& now, const std::optional<QDateTime>& sentAt) {
    QString line = QStringLiteral("Today is ") + format(now) + u'.';
    // Left out when the sending time is unknown, so the model is told nothing about the age of the
    // data.
    if (sentAt) line += QStringLiteral(" The data was sent from the iPhone ") + ago(*sentAt, now) + u'.';
    return line;
}

// The date line opens every prompt, since the model has no other source for today's date in this
// text. A blank line sets it apart from the two long bodies, while the minimal body follows after
// a single space and the whole stays one paragraph.
QString system(Rung rung, const QDateTime& now, const std::optional<QDateTime>& sentAt) {
    const QString line = dateLine(now, sentAt);
    switch (rung) {
    case Rung::Cloud:
        return line + QStringLiteral("\n\n") + cloudBody();
    case Rung::Guarded:
        return line + QStringLiteral("\n\n") + guardedBody();
    case Rung::Minimal:
        return line + u' ' + minimalBody();
    }
    return line;
}

} // namespace vitrel::AdvisorPrompts
