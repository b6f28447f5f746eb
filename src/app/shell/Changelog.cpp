/*
 * Holds the release notes inside the program and hands them out as one read-only list. The notes
 * are typed as plain C strings in a table, which build() converts into Qt strings in the table's
 * own order. entries() starts that conversion on its first call and returns the same list from
 * then on. Nothing is loaded from disk or the network, so a changed note needs a new build. The
 * macro above the namespace only serves the table's text and is undefined again at the end.
 */
#include "app/shell/Changelog.h"

#include <vector>

// The phone app's switch that sends each new day to the desktop on its own.
#define AUTO_SEND "Auto-Send to Mac"

namespace vitrel::Changelog {

namespace {

// One release as typed in the table. The members are filled by position, so their order must match
// the braces in build(). The first four share a type, which means that two swapped values would
// still compile and simply show up in the wrong place. The pointers refer to string literals,
// which last as long as the program, so nothing here owns or frees text.
struct RawEntry {
    // Nothing here parses this, compares it or sorts by it. A release typed in the wrong place
    // stays there, so the order is kept by hand.
    const char* version;
    // Free text, not a date type. Several releases carry the same value, so it can neither order
    // the entries nor identify one.
    const char* date;
    const char* title;
    // Written out for each release even where it repeats its neighbour's, as nothing is carried
    // over from one block to the next. It is dotted text: comparing two of them as strings would
    // put a part "9" after a part "11", so any comparison has to go part by part.
    const char* requiresIos;
    // A vector because the number of paragraphs differs between releases. It stores only the
    // pointers, in the order they are typed, and that order is kept in the finished entry.
    std::vector<const char*> changes;
};

// Newest first; the first is this build's own version.
QList<Entry> build() {
    // The compiler counts the blocks, so a release can be added without touching a size or the
    // loop below. Within a block a comma ends a paragraph, and literals with no comma between them
    // are joined into one. A forgotten comma therefore merges two paragraphs without an error, and
    // the space at a seam has to be typed inside the quotes. AUTO_SEND is joined the same way, as
    // it expands to a literal between its two neighbours.
    const RawEntry raw[] = {
        {"0.2.7",
         "October 2026",
         "Routines: short reports you want to open",
         "2.11.21",
         {"Routines is new in the sidebar. A routine is a saved question, such as “What changed in my sleep "
          "this week?”, with the data it looks at and when it runs: on demand, after each sync, daily, "
          "weekly, or monthly.",
          "Five routines are built in: Sleep week and Training vs recovery (Monday 07:00), and Caffeine vs "
          "bedtime, Stack check, and Month in review (the 1st of the month). Duplicate one to make your own, "
          "then change the question, the data, the period, and when it runs.",
          "Training vs recovery shows your training load against your usual range, with Recovery in its own "
          "panel below. Caffeine vs bedtime puts your last coffee of the day next to that night's bedtime. "
          "Stack check shows a calendar of the days you logged your Stack. It never tells you to start, "
          "stop, or change a dose.",
          "Every report reads the same way: a cover with a small drawing and the one number that changed, "
          "then the chart that shows it, what it means, one thing to try, the details, and how it was made. "
          "The cover and chart change with the kind of finding, such as a record, a drift, or a steady week, "
          "but never more than a little from one week to the next.",
          "Pick a look for each routine: calm, analytical, or playful. Good and bad always keep the same "
          "colours, and every change has an arrow and words, such as “10 min less”.",
          "This computer works out every number. Your model only chooses the words and what goes in each "
          "part, "
          "and every number in its text is checked against what this computer worked out. A reply that adds "
          "a number "
          "of its own, or says one thing caused another, is not shown.",
          "Charts are honest by default. Bars start at zero, before and now share one scale, a missing night "
          "shows as a gap, every chart says how many days it has and where they came from, and a band says "
          "if it is your usual or your goal. Show values lists every number, and a screen reader reads them "
          "too.",
          "Reports stay quiet. A small change, or the same finding again too soon, is not shown. A steady "
          "week gets one quiet card. Too few nights gets a short note about what is missing. At most two new "
          "reports a day.",
          "If your model is offline or its reply does not pass the checks, this computer makes the same page "
          "from "
          "its own rules, and says so. Small local models fill in a short form instead of a whole page.",
          "Home shows up to three small report cards above the map. Tell Vitrel if a report was useful, with "
          "one reason if not. Your answers stay on this computer.",
          "Routines, reports, and what was already shown are saved on this computer. Export Archive "
          "includes them, and Forget Everything on This Computer removes them. Notifications are off. The "
          "drawings are "
          "made on your computer: no image model, nothing sent anywhere."}},
        {"0.2.6",
         "October 2026",
         "Lab: tries, notes, and timing",
         "2.11.21",
         {"Run a test again and Lab shows whether it pointed the same way. Tries of the same question sit "
          "side by side, with how many days they share. One label from a fixed rule says if they pointed the "
          "same way, did not repeat, or were mixed. Tries are never added together.",
          "A finished test with a gap gets a Try it again card on the Lab page.",
          "Read my notes: tick the notes you want read, and your model names one context with its dates, "
          "such as late dinners. Untick any date, then Leave these days out makes a new copy without them. "
          "The model never leaves a day out on its own. A cloud model asks before your notes are sent.",
          "Or describe it shows that it is working while your model reads the sentence. A local model can "
          "take a minute the first time, while it loads into memory.",
          "Timing: a result also shows three fixed read windows, such as the next morning, a day later, and "
          "the middle of the two. The headline stays on the first one. Before a test starts, you can note "
          "when you expect it to show."}},
        {"0.2.5",
         "October 2026",
         "Lab: test one change against one number",
         "2.11.21",
         {"Lab is new in the sidebar. Pick one change you already log on your iPhone, such as a Stack item, "
          "a tag, or a session, and one number to watch, such as deep sleep or HRV. This computer compares "
          "the days with the change against the days without it.",
          "A short wizard builds the test in four steps. Your plan reads as one sentence, and you can go "
          "back and change any part before it starts.",
          "There is nothing new to log. Keep logging on your iPhone as usual. After each sync, the Lab "
          "counts which days matched your plan. Travel, illness, and alcohol days are left out, and the plan "
          "runs a day longer to make up for each one.",
          "Workouts are covered. Test a type of workout, a workout after 20:00, or a day defined by a number "
          "you choose: workout time of 45 min or more, 20 minutes in zone 4, a run of 8 km, 10 000 steps. "
          "You see how many of the last 60 days match before you start.",
          "Watch more than sleep. Workout time, workouts, hard minutes, time in each zone, distance, "
          "training load, active energy, steps, Recovery score, and your check-ins can all be the number you "
          "watch.",
          "Look back uses days you already have. A change you started a while ago can show a result right "
          "away.",
          "A result says what moved and by how much. It says No clear link when there is none, and it never "
          "says one thing caused another. Open Data used to see what it was built from.",
          "A result also shows what else was going on in those days. You can run the same look-back with "
          "those days left out. Explain this asks the model you already use, and it may only repeat figures "
          "this computer worked out.",
          "A finished result stays as it was, even after a new send from your iPhone. Open Receipt to see "
          "how it was worked out and what a model said about it. Explain this is saved, and each number "
          "shows the line of the receipt it came from.",
          "Your tests stay on this computer. Export Archive saves them with your history, Import Archive "
          "brings them back, and Forget Everything on This Computer removes them.",
          "The archive now keeps your Stack doses too, so a look back can reach further than the iPhone "
          "keeps them.",
          "Charts show their numbers. Hold the pointer over a chart to see the day and its values, or click "
          "to keep them on screen. The button in the top corner opens the chart bigger.",
          "On Home's 24 h view, click a dot or last night's sleep for its details. A workout opens in "
          "Training, a night in Sleep, and coffee or alcohol in Nutrition."}},
        {"0.2.0",
         "October 2026",
         "Nutrition, a brief, and a longer history",
         "2.11.21",
         {"Share feedback from the bottom of the sidebar, or from the app menu. The note is anonymous. It "
          "goes to the same inbox as feedback from the iPhone app, marked as coming from the desktop app.",
          "Nutrition shows calories, protein, the week, and the meals you log most often. New meal saves a "
          "favourite on this computer. Logging a meal onto a day is still done on the iPhone.",
          "A favourite saved here can be added on the iPhone. Turn on Receive from the Mac in Settings, then "
          "send. It only adds. A favourite already on the iPhone stays as it is.",
          "Home shows a short card above the map: what changed since your last sync, from your iPhone's own "
          "results — last night, Recovery, body signals, and anything it flagged. Each line has a question "
          "to ask. Explain asks about all of them.",
          "Answers now see the same results: Recovery and its weakest part, body signals, HRV against your "
          "usual range, last night against your need, and the patterns your iPhone found. A question about a "
          "date, such as the night of 3 Sep, looks at that week.",
          "The empty chat suggests questions from your latest results.",
          "This computer keeps your nights, Recovery scores, and logs after the iPhone lets them go, so its "
          "history keeps growing. File → Export Archive saves it; Import Archive brings it to a new "
          "computer. "
          "Forget Everything on This Computer deletes it all.",
          "Vitrel can stay in the menu bar. Closing the window then keeps it listening, so " AUTO_SEND
          " still lands. Turn it off, or open Vitrel at login, in Settings.",
          "Settings (Ctrl+,) has a default model, so Vitrel can start with Ollama or a cloud "
          "model. Cloud keys can be added or removed there too."}},
        {"0.1.0",
         "October 2026",
         "Initial beta",
         "2.11.21",
         {"This is the initial beta, and it is experimental. Install the package from the release page; "
          "newer versions come from there too.",
          "Vitrel Advisor is the desktop companion to the iPhone app.",
          "On the iPhone, open Settings → Mac, turn sync on, and enter the code at the bottom of the "
          "sidebar here. Both devices need the same Wi-Fi.",
          "The transfer is encrypted with that code. It goes from your iPhone to this computer. There is no "
          "Vitrel server in between.",
          "One send brings a year of the history the iPhone already keeps: sleep, heart, training, weight, "
          "and the other measures on your charts. After that, you can ask questions with the iPhone closed.",
          "A question sends only the measures it needs, for the days it asks about. A sleep question sends "
          "sleep. \"Last 14 days\" sends those 14 days. A named month, such as August, sends that month.",
          "A follow-up stays on the same measure. This computer calculates the latest value, the highest, "
          "the "
          "lowest, and the change over 30 and 90 days, and includes those with the question.",
          "Choose a model Ollama is running on this computer, or your own key for Claude Opus 5.5, GPT-6 "
          "Luna, or Gemini 3.8 Flash. The first time you use a cloud model, Vitrel shows the "
          "exact text and waits until you confirm.",
          "You can keep several chats. They are stored on this computer. Deleting one leaves the others.",
          "Make a page, under a reply, builds a page with charts from your numbers. It opens in its own "
          "window. The Pages menu lists the pages from the current chat.",
          "Training shows the session, heart-rate zones, and how the next night looked. VO₂max shows your "
          "category for your age and sex, and the recent change. BMI shows the number together with "
          "waist-to-height, body fat, and fat-free mass. Sleep shows the night, the stages, and sleep debt.",
          "A category you turned off under Data Shared with AI on the iPhone is left out of answers. "
          "Training, VO₂max, BMI, and Sleep on this computer still show it. Those pages are your data on "
          "your computer.",
          "Medications appear in an answer only when you already allowed that on the iPhone, and only for a "
          "question about them. The model sees the generic name, the dose, and how often. It does not see "
          "each dose you took, the brand, or your notes."}},
    };
    // Holds its own copies of the text, so it stays valid after the table and its vectors are
    // destroyed on return.
    QList<Entry> out;
    // Goes by reference, which spares a copy of each block's vector, and from top to bottom, so
    // the first block becomes element 0.
    for (const RawEntry& r : raw) {
        // Filled by position as well, so this list has to change together with the members of
        // Entry; the empty braces at the end start the changes off empty. The conversion must be
        // from UTF-8, because the notes contain characters such as curly quotes, arrows and a
        // subscript two. An arrow is three bytes in UTF-8, and reading it as Latin-1 would give
        // three wrong characters in place of one.
        Entry e{QString::fromUtf8(r.version),
                QString::fromUtf8(r.date),
                QString::fromUtf8(r.title),
                QString::fromUtf8(r.requiresIos),
                {}};
        // Adds one string per paragraph, not per line of source, since the literals were already
        // joined by the compiler. The 0.2.6 block, for example, is typed as twelve literals but
        // yields five changes.
        for (const char* line : r.changes)
            e.changes.append(QString::fromUtf8(line));
        // The entry is built afresh on each pass and not read after this, so its strings and list
        // can be moved out.
        out.append(std::move(e));
    }
    return out;
}

} // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may keep
// it, or pointers to its elements, without copying. Being const, the list cannot be altered by one
// reader under another. It is never empty, because the table has at least one block, so taking the
// first entry needs no check.
const QList<Entry>& entries() {
    // Built when first asked for, so a run that never shows the notes does not pay for the
    // conversion. As a local static it also avoids depending on the order in which globals in
    // different source files are set up. The language lets one thread do the work while others
    // arriving at the same time wait, so no lock is needed here.
    static const QList<Entry> list = build();
    return list;
}

} // namespace vitrel::Changelog

#undef AUTO_SEND
