/*
 * Turns a draft, a stored test with its result, or the catalogue into the words, badges, symbols
 * and notes that the Lab shows. Each function works from its arguments alone and changes none of
 * them. Sentences with bold parts are lists of pieces, each a run of text with a strong flag,
 * built by `add` one run at a time or by `markdown` from a fixed text. Dates come from the draft
 * as day keys and are shortened just before they are shown. Wizard steps count from 1 to 4.
 */
#include "app/model/LabWizardText.h"

#include "common/Dates.h"
#include "lab/LabEngine.h"
#include "lab/LabText.h"

#include <QLocale>

#include <algorithm>

namespace vitrel::LabWizardText {

namespace {

// Counts become strings so that they can go with labels into one `arg` call of several strings.
// Such a call fills its markers in a single pass, so a label that itself contains "%2" stays as it
// is; chained calls would replace that marker.
QString num(qint64 n) {
    return QString::number(n);
}

// "5 Mar" for a day key; anything else unchanged.
QString dayText(const QString& key) {
    return shortDay(key);
}

// Empty text adds no piece, so callers can pass a run that may be empty without a check.
void add(Pieces& out, QString text, bool strong = false) {
    if (!text.isEmpty()) out.push_back(Piece{std::move(text), strong});
}

QString metricPhrase(const std::optional<LabMetric>& m, const QString& none) {
    return m ? lowercasedFirst(label(*m)) : none;
}

} // namespace

Pieces markdown(const QString& fixed, const QStringList& args) {
    Pieces out;
    // Runs at even places lie outside the "**" pairs and runs at odd places inside them. A text
    // that opens with "**" has an empty run 0, which keeps this count right and is dropped later
    // by `add`.
    const QStringList runs = fixed.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // Put the arguments in by hand: QString::arg would read markers inside them.
        QString text;
        const QString& run = runs[i];
        for (qsizetype j = 0; j < run.size(); ++j) {
            // A marker is "%" and one digit, so "%12" reads as the first argument followed by "2".
            // A number without an argument, such as "%0", or "%2" when one argument is given,
            // stays in the text as written.
            if (run[j] == QLatin1Char('%') && j + 1 < run.size() && run[j + 1].isDigit()) {
                const int n = run[j + 1].digitValue();
                if (n >= 1 && n <= args.size()) {
                    text += args[n - 1];
                    // Steps onto the digit; the loop's own step then passes it.
                    ++j;
                    continue;
                }
            }
            text += run[j];
        }
        add(out, text, i % 2 == 1);
    }
    return out;
}

QString plain(const Pieces& pieces) {
    QString out;
    for (const Piece& p : pieces)
        out += p.text;
    return out;
}

// ---- Lab home ----

QString summary(const LabExperiment& test, const LabResult& result, const QString& today) {
    switch (test.status) {
    case LabExperiment::Status::draft:
        return QStringLiteral("Not started");
    case LabExperiment::Status::paused:
        return QStringLiteral("Paused");
    case LabExperiment::Status::running:
        // Only a fresh test still collecting days shows its progress. A finished one, and a look
        // back from its first moment, go on to the strength line below, as an ended test does.
        if (!result.isComplete && test.mode == LabExperiment::Mode::fresh)
            return result.dayLine(today) + QStringLiteral(" \u00B7 ") + result.countedLine();
        break;
    case LabExperiment::Status::ended:
        break;
    }
    return result.primary.strength();
}

QString waitingText(double elapsedSeconds, const AdvisorModelKind& model) {
    // The kind of model matters only from 3 seconds on: at 2.9 both read the same text, at 3.0
    // they part.
    if (elapsedSeconds < 3.0) return QStringLiteral("Reading your sentence\u2026");
    if (model.isCloud()) return QStringLiteral("Still waiting for the answer\u2026");
    return QStringLiteral("Loading the model into memory. The first time can take a minute.");
}

QString lookBackText(const LabLookBack& lookBack) {
    return QStringLiteral("You first logged %1 on %2. There are %3 days of numbers before that and %4 days "
                          "with it since.")
        .arg(lowercasedFirst(lookBack.change.label), dayText(lookBack.since), num(lookBack.daysBefore),
             num(lookBack.daysSince));
}

Badge badge(const LabExperiment& test, const LabResult& result) {
    switch (test.status) {
    case LabExperiment::Status::draft:
        return {QStringLiteral("DRAFT"), BadgeTone::secondary};
    case LabExperiment::Status::running:
        // A look back reads as ready even when its result is not complete, in step with `summary`,
        // which shows no day count for it.
        if (result.isComplete || test.mode == LabExperiment::Mode::lookBack)
            return {QStringLiteral("READY"), BadgeTone::accent};
        return {QStringLiteral("RUNNING"), BadgeTone::accent};
    case LabExperiment::Status::paused:
        return {QStringLiteral("PAUSED"), BadgeTone::orange};
    case LabExperiment::Status::ended:
        break;
    }
    return {QStringLiteral("DONE"), BadgeTone::secondary};
}

// ---- Wizard frame ----

bool canContinue(int step, const LabDraft& draft) {
    // The same two parts that a draft needs before it can be saved as a test.
    if (step == 1) return draft.change.has_value() && draft.metric.has_value();
    // A look back has nothing to count from without its first day, so it waits here. A fresh plan
    // always passes, and the later steps ask for nothing.
    if (step == 2) return draft.mode == LabExperiment::Mode::fresh || draft.since.has_value();
    return true;
}

QString backTitle(int step) {
    return step <= 1 ? QStringLiteral("Cancel") : QStringLiteral("Back");
}

QString nextTitle(int step) {
    if (step < 1 || step > 3) return {};
    // Steps count from 1 but the titles from 0, so `titles[step]` is already the title of the step
    // after this one: step 1 takes the second title. The check above keeps the index from 1 to 3.
    return QStringLiteral("Next: ") + lowercasedFirst(titles[step]);
}

QString startTitle(const LabDraft& draft) {
    if (draft.mode == LabExperiment::Mode::lookBack) return QStringLiteral("See the result");
    return QStringLiteral("Start on ") + dayText(LabEngine::dayKey(draft.startDate));
}

// ---- Step 1 ----

Pieces question(const LabDraft& draft) {
    Pieces out;
    add(out, QStringLiteral("Does "));
    add(out, draft.change ? lowercasedFirst(draft.change->label) : QStringLiteral("a change"), true);
    add(out, QStringLiteral(" go with a different "));
    add(out, metricPhrase(draft.metric, QStringLiteral("number")), true);
    add(out, QStringLiteral("?"));
    return out;
}

Note balanceNote(qint64 recentDays) {
    // Both sides of the 60 days need at least 5. With 4 days this line answers; 5 and 55 are both
    // enough, as 60 - 55 = 5; 56 leaves 4 days without and falls to the next line.
    if (recentDays < 5) return {QStringLiteral("Few days with it yet"), false};
    if (60 - recentDays < 5) return {QStringLiteral("Almost every day \u2014 few days without"), false};
    return {QStringLiteral("Enough days with and without"), true};
}

QString changeSymbol(const LabChange& change) {
    switch (change.kind) {
    case LabChange::Kind::stack:
        return QStringLiteral("pills");
    case LabChange::Kind::tag:
        // Matches the start of the key, so every tag key that begins with "caffeine" gets the cup.
        return change.key.startsWith(QStringLiteral("caffeine")) ? QStringLiteral("cup.and.saucer")
                                                                 : QStringLiteral("tag");
    case LabChange::Kind::session:
        return QStringLiteral("flame");
    case LabChange::Kind::workout:
        return change.key == LabChange::lateWorkoutKey ? QStringLiteral("moon.stars")
                                                       : QStringLiteral("figure.run");
    case LabChange::Kind::measure:
        break;
    }
    return QStringLiteral("slider.horizontal.3");
}

const std::vector<LabChoice>& choices(const LabCatalog& catalog, LabChange::Kind kind) {
    // The result is a reference, so the empty list has to outlive the call. The other lists belong
    // to the catalogue, and the reference is good only as long as that is.
    static const std::vector<LabChoice> none;
    switch (kind) {
    case LabChange::Kind::stack:
        return catalog.stack;
    case LabChange::Kind::tag:
        return catalog.tags;
    case LabChange::Kind::session:
        return catalog.sessions;
    case LabChange::Kind::workout:
        return catalog.workouts;
    case LabChange::Kind::measure:
        break;
    }
    return none;
}

std::vector<KindTab> kindTabs(const LabCatalog& catalog) {
    const auto count = [&](LabChange::Kind k) { return qint64(choices(catalog, k).size()); };
    // The last tab has no count rather than 0: its change is built from a number and a threshold,
    // not picked from a list, and `choices` would give an empty list for it.
    return {
        {LabChange::Kind::stack, QStringLiteral("Stack"), QStringLiteral("pills"),
         count(LabChange::Kind::stack)},
        {LabChange::Kind::tag, QStringLiteral("Tags"), QStringLiteral("tag"), count(LabChange::Kind::tag)},
        {LabChange::Kind::session, QStringLiteral("Sessions"), QStringLiteral("flame"),
         count(LabChange::Kind::session)},
        {LabChange::Kind::workout, QStringLiteral("Workouts"), QStringLiteral("figure.run"),
         count(LabChange::Kind::workout)},
        {LabChange::Kind::measure, QStringLiteral("A day when\u2026"), QStringLiteral("slider.horizontal.3"),
         std::nullopt},
    };
}

std::vector<MetricGroup> metricGroups(const LabCatalog& catalog) {
    std::vector<MetricGroup> out;
    for (const LabMetricChoice& c : catalog.metrics) {
        const QString name = group(c.metric);
        // A search through the groups so far keeps them in the order in which the catalogue first
        // names them. Metrics of one group need not stand next to each other.
        auto it = std::find_if(out.begin(), out.end(), [&](const MetricGroup& g) { return g.name == name; });
        if (it == out.end())
            out.push_back(MetricGroup{name, {c}});
        else
            it->items.push_back(c);
    }
    return out;
}

QString groupSymbol(const QString& name) {
    // These names must match what `group` returns letter for letter; any other name gets the
    // smiling face.
    if (name == QLatin1String("Sleep")) return QStringLiteral("moon.zzz");
    if (name == QLatin1String("Heart")) return QStringLiteral("heart");
    if (name == QLatin1String("Activity")) return QStringLiteral("figure.walk");
    if (name == QLatin1String("Training")) return QStringLiteral("dumbbell");
    return QStringLiteral("face.smiling");
}

// The same floor of 5 days a side as in `balanceNote`, but both counts are passed in. Days with no
// number belong to neither, so the two may add up to less than 60 and one cannot be worked out
// from the other.
Note previewNote(qint64 with, qint64 without) {
    return {
        QStringLiteral("In the last 60 days, %1 days match and %2 do not. Days with no number are left out.")
            .arg(num(with), num(without)),
        with >= 5 && without >= 5};
}

QString typicalLine(LabMetric metric, double typical) {
    return QStringLiteral(
               "A typical day with %1 is about %2. Pick a value near it so both sides have enough days.")
        .arg(lowercasedFirst(label(metric)), format(metric, typical));
}

// ---- Step 2 ----

Note hint(const LabDraft& draft) {
    // The shorter side decides: 14 days without and 9 with give 9, and so the warning. Exactly 10
    // on each side is enough.
    if (std::min(draft.without, draft.with) >= 10)
        return {QStringLiteral(
                    "At least 10 days on each side gives a fair picture. A day that does not match its "
                    "part is added at the end, so the counts hold."),
                true};
    return {QStringLiteral(
                "Fewer than 10 days on a side is often too few to tell. Numbers vary a lot from day to day."),
            false};
}

QString changePhrase(const LabDraft& draft, const QString& none) {
    return draft.change ? lowercasedFirst(draft.change->label) : none;
}

Timeline timeline(const LabDraft& draft) {
    Timeline t;
    t.without = draft.without;
    t.breakDays = draft.breakDays();
    t.with = draft.with;
    // At least 1 even when every part is 0, so a share of the total can be worked out without
    // dividing by zero.
    t.total = std::max<qint64>(1, t.without + t.breakDays + t.with);
    const QString start = draft.startKey();
    t.startDay = dayText(start);
    t.switchDay = dayText(LabEngine::shift(start, draft.without + t.breakDays));
    // The start day is itself the first day, hence the - 1. A fresh plan from 1 March with 14 days
    // without, a 3-day break and 14 days with switches 17 days later, on 18 March, and ends 30
    // days later, on 31 March: 31 days in all.
    t.endDay = dayText(LabEngine::shift(start, draft.without + t.breakDays + draft.with - 1));
    return t;
}

QString lookBackDay(const LabDraft& draft, const std::optional<QString>& firstDay, const QDateTime& now) {
    // The draft's own day comes first, then the first logged day, and today only when there is
    // neither, so there is always a day to show.
    if (draft.since) return dayText(*draft.since);
    if (firstDay) return dayText(*firstDay);
    return dayText(LabEngine::dayKey(now));
}

// ---- Step 3 ----

QString sourceName(const LabDraft& draft) {
    // Each answer here starts with "your ", which `planSentence` cuts off. A new one must do so
    // too, or be left whole there.
    if (!draft.change) return QStringLiteral("your wellness log");
    switch (draft.change->kind) {
    case LabChange::Kind::stack:
        return QStringLiteral("your Stack log");
    case LabChange::Kind::tag:
        return QStringLiteral("your wellness log");
    case LabChange::Kind::session:
        return QStringLiteral("your session log");
    case LabChange::Kind::workout:
        return QStringLiteral("your workout log");
    case LabChange::Kind::measure:
        break;
    }
    return QStringLiteral("your daily numbers");
}

// ---- Step 4 and the plan card ----

Pieces planSentence(const LabDraft& draft) {
    Pieces out;
    const QString change = changePhrase(draft, QStringLiteral("a change"));
    // For a look back this is its `since`. Without one it would be the day of `startDate`, which
    // is why `canContinue` holds such a draft at step 2.
    const QString start = dayText(draft.startKey());
    if (draft.mode == LabExperiment::Mode::fresh) {
        add(out, QStringLiteral("For "));
        add(out, num(draft.totalDays()) + QStringLiteral(" days"), true);
        add(out, QStringLiteral(", from "));
        add(out, start, true);
        add(out, QStringLiteral(" to ") + dayText(draft.endKey()) + QStringLiteral(": "));
        add(out, num(draft.without) + QStringLiteral(" days without"), true);
        add(out, QStringLiteral(" ") + change);
        // The break is either 3 days or none, so the words can name the number outright.
        if (draft.breakDays() == 3) {
            add(out, QStringLiteral(", a "));
            add(out, QStringLiteral("3-day break"), true);
        }
        add(out, QStringLiteral(", then "));
        add(out, num(draft.with) + QStringLiteral(" days with it"), true);
        add(out, QStringLiteral(". "));
    } else {
        add(out, QStringLiteral("Look back: "));
        add(out, num(draft.without) + QStringLiteral(" days before"), true);
        add(out, QStringLiteral(" you first logged ") + change + QStringLiteral(" on ") + start +
                     QStringLiteral(", against "));
        add(out, num(draft.with) + QStringLiteral(" days since"), true);
        add(out, QStringLiteral(". "));
    }
    add(out, QStringLiteral("We watch "));
    add(out, metricPhrase(draft.metric, QStringLiteral("a number")), true);
    if (!draft.also.empty()) {
        // One phrase stands alone and two are joined by "and"; a third would read "a and b and c".
        QStringList phrases;
        for (LabMetric m : draft.also)
            phrases.append(lowercasedFirst(label(m)));
        add(out, QStringLiteral(", and also "));
        add(out, phrases.join(QStringLiteral(" and ")), true);
    }
    add(out, QStringLiteral(". A day counts by your "));
    // The run before this one already ends in "your ", so the word is taken out here to keep it
    // from showing twice.
    add(out, sourceName(draft).remove(QStringLiteral("your ")), true);
    add(out, QStringLiteral("."));
    // Neighbouring plain runs read as one.
    Pieces merged;
    // Two runs join when their strong flags agree. In a fresh plan without a break, the change's
    // name and ", then " become one plain run, and so do ". " and "We watch ". The texts are moved
    // out of `out`, which is not used again.
    for (Piece& p : out) {
        if (!merged.empty() && merged.back().strong == p.strong)
            merged.back().text += p.text;
        else
            merged.push_back(std::move(p));
    }
    return merged;
}

Pieces smallQuestion(const LabDraft& draft) {
    Pieces out;
    add(out, QStringLiteral("Does "));
    // Unlike `question`, a part not yet chosen shows as an ellipsis here, not as words.
    add(out, changePhrase(draft, QStringLiteral("\u2026")), true);
    add(out, QStringLiteral(" go with a different "));
    add(out, metricPhrase(draft.metric, QStringLiteral("\u2026")), true);
    add(out, QStringLiteral("?"));
    return out;
}

std::optional<QString> datesLine(int step, const LabDraft& draft) {
    // Step 1 shows no dates, and neither does a later step while no change is chosen.
    if (step < 2 || !draft.change) return std::nullopt;
    const QString start = dayText(draft.startKey());
    if (draft.mode == LabExperiment::Mode::fresh)
        return QStringLiteral("%1 days, %2 to %3. %4 without, then %5 with.")
            .arg(num(draft.totalDays()), start, dayText(draft.endKey()), num(draft.without), num(draft.with));
    return QStringLiteral("%1 days before and %2 days since %3.")
        .arg(num(draft.without), num(draft.with), start);
}

std::vector<Note> dataCheck(const LabDraft& draft, const LabCatalog& catalog,
                            const std::optional<QDateTime>& lastSync) {
    std::vector<Note> out;
    // Each note appears only when there is something to tell, so the list may be empty. A change
    // without an entry in the catalogue gets no line, rather than one that says 0 days.
    if (draft.change)
        if (const LabChoice* entry = catalog.choice(*draft.change))
            out.push_back({QStringLiteral("%1 logged on %2 of the last 60 days")
                               .arg(draft.change->label, num(entry->recentDays)),
                           true});
    if (draft.metric) {
        // Only this note can come out negative: it needs data on at least 30 of the 60 days, so 29
        // fails.
        const auto it = std::find_if(catalog.metrics.begin(), catalog.metrics.end(),
                                     [&](const LabMetricChoice& c) { return c.metric == *draft.metric; });
        if (it != catalog.metrics.end())
            out.push_back({QStringLiteral("%1: data on %2 of the last 60 days")
                               .arg(label(it->metric), num(it->recentDays)),
                           it->recentDays >= 30});
    }
    if (lastSync) {
        const QLocale locale;
        // The sync time is put into this computer's time zone first, so that both the date and the
        // hour read as local; near midnight the date could otherwise be a day off.
        const QDateTime local = lastSync->toLocalTime();
        out.push_back({QStringLiteral("Last sync from iPhone: ") +
                           locale.toString(local.date(), QStringLiteral("d MMM yyyy")) +
                           QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat),
                       true});
    }
    return out;
}

std::vector<Pieces> nextLines(const LabDraft& draft) {
    std::vector<Pieces> out{
        markdown(QStringLiteral("**Log as usual on your iPhone.** Stack, check-ins, tags. Nothing new.")),
        markdown(QStringLiteral("**The Lab updates after each sync.** You will see which days counted."))};
    // Only the last line depends on the mode. For a fresh plan the end day fills "%1" inside the
    // "**" pair, so a plan ending on 31 March gives the strong run "On 31 Mar you get the result."
    // and then a plain one.
    if (draft.mode == LabExperiment::Mode::lookBack)
        out.push_back(markdown(
            QStringLiteral("**You get the result right away,** from the days already in your history.")));
    else
        out.push_back(
            markdown(QStringLiteral("**On %1 you get the result.** Early numbers jump around, so the result "
                                    "waits until both parts are done."),
                     {dayText(draft.endKey())}));
    return out;
}

} // namespace vitrel::LabWizardText
