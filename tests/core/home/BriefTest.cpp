/*
 * Checks how findings become the few lines of the brief and how a line is marked new. A finding's
 * signature is compared with the baseline's previous set, while `advanced` records the present
 * signatures as the current set and moves the old current set to previous when something changed.
 * The store keeps that baseline on disk between launches, so the tests follow the order load,
 * advance, save, then make the brief. The helpers at the top shorten findings, signature maps and
 * expected lines to plain strings.
 */
#include "home/Brief.h"
#include "support/Printers.h"
#include "common/Json.h"
#include "home/BriefBaseline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vitrel;
using Severity = Finding::Severity;

namespace {

// A null `text` gives the default "Text <id>", while an empty string stays empty. The case about
// empty texts depends on that difference.
Finding finding(const char* id, Severity severity, const char* signature, const char* text = nullptr) {
    Finding f;
    f.id = QString::fromUtf8(id);
    f.area = QStringLiteral("Area ") + f.id;
    f.line = QStringLiteral("Line ") + f.id;
    f.text = text ? QString::fromUtf8(text) : QStringLiteral("Text ") + f.id;
    f.severity = severity;
    f.question = QStringLiteral("Question ") + f.id + u'?';
    f.signature = QString::fromUtf8(signature);
    return f;
}

// Pairs are id, then signature. If an id is repeated, `emplace` keeps the first.
std::map<QString, QString> signatures(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::map<QString, QString> out;
    for (const auto& [id, sig] : pairs)
        out.emplace(QString::fromUtf8(id), QString::fromUtf8(sig));
    return out;
}

// "id" for a line seen before, "id*" for a new one.
std::vector<QString> marks(const std::optional<Brief>& brief) {
    std::vector<QString> out;
    if (!brief) return out;
    for (const Brief::Line& l : brief->lines)
        out.push_back(l.id + (l.isNew ? QStringLiteral("*") : QString()));
    return out;
}

// Lets expected marks be written as plain literals, star included, and compared directly with the
// result of `marks`.
std::vector<QString> list(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* i : items)
        out.push_back(QString::fromUtf8(i));
    return out;
}

} // namespace

TEST(Brief, WhichFindingsBecomeLinesAndInWhatOrder) {
    // The first member, the current set, is left empty and the signatures go into the previous
    // set, because that is the one newness is judged against. A finding with the same id and
    // signature counts as seen; another signature or an unknown id counts as new.
    const BriefBaseline seen{{},
                             signatures({{"night", "n1"},
                                         {"recovery", "r1"},
                                         {"hrv", "h1"},
                                         {"sentinel", "s1"},
                                         {"anomaly.rhr", "a1"},
                                         {"patterns", "p1"}})};
    // Watch and notice findings qualify whether new or seen. An info finding qualifies only for
    // night and recovery, and only when its signature changed, so the changed info "hrv",
    // "patterns" and "sentinel" in the first case still give nothing. Lines are ordered by
    // severity, then newness, then area rank, then input order, and cut to four after sorting: the
    // seen "sentinel" loses its place to four new lines.
    const struct {
        const char* name;
        std::vector<Finding> findings;
        std::vector<QString> want; // empty: no brief
    } cases[] = {
        {"info only, unchanged night and recovery: no brief",
         {finding("recovery", Severity::info, "r1"), finding("night", Severity::info, "n1"),
          finding("hrv", Severity::info, "h2"), finding("patterns", Severity::info, "p2"),
          finding("sentinel", Severity::info, "s2"), finding("commitment.c", Severity::info, "x")},
         {}},
        {"a changed night or recovery reaches the brief as new",
         {finding("recovery", Severity::info, "r2"), finding("night", Severity::info, "n2")},
         list({"night*", "recovery*"})},
        {"new before seen within one severity",
         {finding("sentinel", Severity::watch, "s1"), finding("recovery", Severity::watch, "r2")},
         list({"recovery*", "sentinel"})},
        {"severity before newness",
         {finding("hrv", Severity::notice, "h2"), finding("sentinel", Severity::watch, "s1")},
         list({"sentinel", "hrv*"})},
        {"equal severity and newness: the area rank",
         {finding("anomaly.rhr", Severity::notice, "a2"), finding("hrv", Severity::notice, "h2"),
          finding("other", Severity::notice, "o"), finding("night", Severity::notice, "n2")},
         list({"night*", "hrv*", "anomaly.rhr*", "other*"})},
        {"remaining ties keep the findings' order",
         {finding("anomaly.b", Severity::notice, "b"), finding("anomaly.a", Severity::notice, "a")},
         list({"anomaly.b*", "anomaly.a*"})},
        {"five qualifying findings give four lines",
         {finding("x1", Severity::notice, "1"), finding("x2", Severity::notice, "2"),
          finding("x3", Severity::notice, "3"), finding("x4", Severity::notice, "4"),
          finding("sentinel", Severity::notice, "s1")},
         list({"x1*", "x2*", "x3*", "x4*"})},
        {"an empty text never becomes a line",
         {finding("sentinel", Severity::watch, "s2", ""), finding("hrv", Severity::notice, "h1")},
         list({"hrv"})},
        {"commitments never reach the brief", {finding("commitment.c", Severity::info, "c")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marks(Brief::make(c.findings, seen)), c.want) << c.name;
}

TEST(Brief, LinesCarryTheFindingsWords) {
    const auto brief = Brief::make({finding("hrv", Severity::notice, "h")}, {});
    ASSERT_TRUE(brief);
    // The members are id, area, text, question, severity and the new mark. The text comes from the
    // finding's `text`, not its `line`, and the empty baseline makes it new.
    const Brief::Line want{QStringLiteral("hrv"),      QStringLiteral("Area hrv"),
                           QStringLiteral("Text hrv"), QStringLiteral("Question hrv?"),
                           Severity::notice,           true};
    EXPECT_EQ(brief->lines, std::vector<Brief::Line>{want});
}

TEST(BriefBaseline, AdvancingKeepsNewMarksUntilTheNextChange) {
    // The second "hrv" has another signature, so the expected "h1" below shows that the first
    // finding of an id decides.
    const std::vector<Finding> first{finding("recovery", Severity::info, "r1"),
                                     finding("hrv", Severity::notice, "h1"),
                                     finding("hrv", Severity::info, "h-duplicate")};
    // Starting from an empty baseline, the old current set that moves to previous is empty as
    // well, so every finding counts as new.
    const BriefBaseline once = BriefBaseline{}.advanced(first);
    EXPECT_EQ(once.current, signatures({{"recovery", "r1"}, {"hrv", "h1"}}));
    EXPECT_TRUE(once.previous.empty());
    // The same findings again: nothing moves, so the lines stay new.
    const BriefBaseline twice = once.advanced(first);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(marks(Brief::make(first, twice)), list({"hrv*", "recovery*"}));

    const std::vector<Finding> second{finding("recovery", Severity::info, "r1"),
                                      finding("hrv", Severity::notice, "h2")};
    // One changed signature moves the whole set. "recovery" now matches its previous "r1" and,
    // being info, drops out, while "hrv" went from "h1" to "h2" and stays new.
    const BriefBaseline moved = twice.advanced(second);
    EXPECT_EQ(moved.current, signatures({{"recovery", "r1"}, {"hrv", "h2"}}));
    EXPECT_EQ(moved.previous, once.current);
    EXPECT_EQ(marks(Brief::make(second, moved)), list({"hrv*"}));
    // The receiver is left as it was.
    EXPECT_TRUE(once.previous.empty());
}

TEST(BriefBaseline, CanonicallyEqualIdsAndSignaturesAreOne) {
    // "é" composed and decomposed.
    const BriefBaseline baseline{
        {}, {{QStringLiteral("anomaly.caf\u00e9"), QStringLiteral("2026-03-02:x\u00e9")}}};
    // The baseline holds the composed forms and the finding the decomposed ones. The expected mark
    // has no star, so id and signature must both match as text; comparing either by code units
    // would mark the line new. The line keeps the finding's own spelling of the id.
    Finding f = finding("x", Severity::notice, "");
    f.id = QStringLiteral("anomaly.cafe\u0301");
    f.signature = QStringLiteral("2026-03-02:xe\u0301");
    EXPECT_EQ(marks(Brief::make({f}, baseline)), std::vector<QString>{f.id});
}

TEST(BriefBaseline, JsonForm) {
    const BriefBaseline b{signatures({{"recovery", "2026-03-02:63"}, {"a/b", "x"}}), {}};
    // The comparison is byte for byte, so it fixes the key order, the unescaped slash in "a/b" and
    // the presence of an empty "previous".
    EXPECT_EQ(*json::writeCompact(b.toJson()),
              QByteArray(R"({"current":{"a/b":"x","recovery":"2026-03-02:63"},"previous":{}})"));
    EXPECT_EQ(BriefBaseline::fromJson(b.toJson()), b);
    // Both members must be present and be objects holding only strings. One wrong value rejects
    // the whole baseline instead of being skipped.
    for (const char* bad : {R"({"current":{}})", R"({"previous":{}})", R"({"current":{"a":1},"previous":{}})",
                            R"({"current":null,"previous":{}})", R"({"current":[],"previous":{}})", "[]"})
        EXPECT_FALSE(BriefBaseline::fromJson(*json::parse(QByteArray(bad)))) << bad;
}

TEST(BriefBaselineStore, LinesBeforeAndAfterTheBaselineIsSaved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Finding> findings{finding("recovery", Severity::info, "2026-03-02:63"),
                                        finding("night", Severity::info, "2026-03-02:420"),
                                        finding("hrv", Severity::notice, "2026-03-02:unbalanced, low")};

    // First start: no file, every line new.
    BriefBaselineStore store(dir.path(), systemClock());
    // A missing file is the normal first start: an empty baseline and no error text.
    BriefBaselineStore::Loaded loaded = store.load();
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_EQ(loaded.baseline, BriefBaseline{});
    // Advancing comes before saving, and the brief is made from the advanced baseline. Its
    // previous set is still empty, so all three lines are new.
    BriefBaseline baseline = loaded.baseline.advanced(findings);
    ASSERT_TRUE(store.save(baseline));
    EXPECT_EQ(marks(Brief::make(findings, baseline)), list({"hrv*", "night*", "recovery*"}));

    // Next launch with the same findings: still new, nothing to write.
    BriefBaselineStore again(dir.path(), systemClock());
    loaded = again.load();
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_EQ(loaded.baseline, baseline);
    // Equality here means a launch with unchanged findings has no new state to save, and so the
    // marks survive a restart.
    EXPECT_EQ(loaded.baseline.advanced(findings), loaded.baseline);
    EXPECT_EQ(marks(Brief::make(findings, loaded.baseline)), list({"hrv*", "night*", "recovery*"}));

    // A new night: only it is new; the unchanged recovery drops out.
    std::vector<Finding> later = findings;
    later[1].signature = QStringLiteral("2026-03-03:380");
    baseline = loaded.baseline.advanced(later);
    ASSERT_TRUE(again.save(baseline));
    // A fresh store reads the file back, so this checks what was saved and not what is in memory.
    // "hrv" is unchanged but a notice, so it stays without a star, ahead of the changed info
    // "night".
    EXPECT_EQ(marks(Brief::make(later, BriefBaselineStore(dir.path(), systemClock()).load().baseline)),
              list({"hrv", "night*"}));
}

TEST(BriefBaselineStore, AnUnreadableFileIsMovedAside) {
    // One text is not valid JSON; the other two parse but break the baseline's form, one lacking
    // "previous" and one holding a number. All three must be handled alike.
    for (const char* bytes :
         {"{", R"({"current":{"recovery":"r"}})", R"({"current":{},"previous":{"a":5}})"}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("brief-baseline.json"));
        ASSERT_TRUE(test::writeAll(path, bytes));

        BriefBaselineStore store(dir.path(), systemClock());
        // Loading itself moves the file, so the checks on the directory have to come after this
        // call.
        const BriefBaselineStore::Loaded loaded = store.load();
        EXPECT_EQ(loaded.baseline, BriefBaseline{}) << bytes;
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("brief-baseline.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << bytes;
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside.first())), QByteArray(bytes));
        // The message names the file actually kept, whose suffix is known only by listing the
        // directory.
        EXPECT_EQ(loaded.error, QStringLiteral("Could not read brief-baseline.json; it was kept as ") +
                                    aside.first() + u'.');
        EXPECT_FALSE(QFileInfo::exists(path));

        // The next save writes a new file beside the kept one.
        const BriefBaseline b{signatures({{"hrv", "h"}}), {}};
        ASSERT_TRUE(store.save(b));
        EXPECT_EQ(BriefBaselineStore(dir.path(), systemClock()).load().baseline, b);
        // Saving must leave the kept bytes untouched, or the only copy of the unreadable data
        // would be lost.
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside.first())), QByteArray(bytes));
    }
}

TEST(BriefBaselineStore, RemoveForgetsTheFile) {
    QTemporaryDir dir;
    BriefBaselineStore store(dir.path(), systemClock());
    // Removing when no file exists counts as success, so callers need not check first.
    EXPECT_TRUE(store.remove());
    ASSERT_TRUE(store.save(BriefBaseline{signatures({{"hrv", "h"}}), {}}));
    EXPECT_TRUE(QFileInfo::exists(store.filePath()));
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(QFileInfo::exists(store.filePath()));
    // After removal the same store starts over as on a first launch, which shows that it does not
    // hand back the baseline it saved earlier.
    EXPECT_EQ(store.load().baseline, BriefBaseline{});
}
