// Every report computation on a short generated library, at a few report
// dates and with a few routine settings, against a checked-in dump of its
// whole output: fact ids, order, values, texts and rounding may not move.
//
// VITREL_WRITE_GOLDEN=1 rewrites the dump instead; review the diff before
// committing it.

#include "../../../../bench/BenchData.h"
#include "../../../../bench/BenchLibrary.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeMore.h"
#include "report/compute/ReportSources.h"
#include "report/records/ReportRoutine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace vitrel {
namespace {

constexpr int kLibraryDays = 120;
const QDate kLast(2026, 12, 14);

QString goldenPath() {
    QString root = qEnvironmentVariable("VITREL_TEST_DATA");
    // Run by hand, outside ctest, the program still finds the checked-in file.
    if (root.isEmpty()) root = QStringLiteral(QT_TESTCASE_SOURCEDIR "/data");
    return QDir(root).filePath(QStringLiteral("report/compute-golden.jsonl"));
}

ReportSources generatedSources() {
    PhoneLibrary library = bench::realisticLibrary(kLibraryDays, kLast);
    const PhoneDataPtr phone = PhoneData::make(std::move(library));
    const LabLog log = LabLog::make(LabLogInput::of(*phone));
    std::vector<AdvisorDay> days = bench::years(kLast, kLibraryDays);
    std::vector<SleepNight> nights = SleepNights::make(days, *phone);
    return ReportSources::make(std::move(nights), std::move(days), *phone, log);
}

ReportInput computed(const ReportRoutine& r, const ReportSources& s, const QString& today) {
    using T = ReportRoutine::Template;
    switch (r.routineTemplate) {
    case T::sleepWeek:
        return ReportCompute::sleepWeek(r, s.nights, today);
    case T::monthReview:
        return ReportCompute::monthReview(r, s.nights, s.days, today);
    case T::caffeineBedtime:
        return ReportCompute::caffeineBedtime(r, s, today);
    case T::stackCheck:
        return ReportCompute::stackCheck(r, s, today);
    case T::trainingRecovery:
        return ReportCompute::trainingRecovery(r, s, today);
    case T::fitness:
        return ReportCompute::fitness(r, s, today);
    case T::strengthWeek:
        return ReportCompute::strength(r, s, today);
    case T::nutritionWeek:
        return ReportCompute::nutrition(r, s, today);
    }
    return {};
}

// The built-in routine; the longest period with every data choice and a goal;
// the shortest period with the first data choice only.
std::vector<std::pair<QString, ReportRoutine>> variants(const ReportRoutine& builtIn) {
    const auto t = builtIn.routineTemplate;
    ReportRoutine wide = builtIn;
    wide.periodDays = ReportRoutine::periodChoices(t).back();
    wide.data.clear();
    for (const auto& choice : ReportRoutine::dataChoices(t))
        wide.data << choice.id;
    wide.goal = QStringLiteral("7:30");
    ReportRoutine narrow = builtIn;
    narrow.periodDays = ReportRoutine::periodChoices(t).front();
    narrow.data = QStringList{ReportRoutine::dataChoices(t).front().id};
    return {{QStringLiteral("built-in"), builtIn},
            {QStringLiteral("wide"), wide},
            {QStringLiteral("narrow"), narrow}};
}

// One line per run: its name, a tab, its output as compact JSON.
QByteArray dump() {
    const ReportSources sources = generatedSources();
    QByteArray out;
    // The last day, a day well inside, and one near the start where data is thin.
    for (const char* today : {"2026-12-14", "2026-11-03", "2026-08-30"})
        for (const ReportRoutine& builtIn : ReportRoutine::builtIns())
            for (const auto& [name, routine] : variants(builtIn)) {
                const ReportInput input = computed(routine, sources, QString::fromLatin1(today));
                out += today;
                out += ' ' + ReportRoutine::rawValue(routine.routineTemplate).toUtf8() + ' ' + name.toUtf8() +
                       '\t';
                out += QJsonDocument(input.toJson()).toJson(QJsonDocument::Compact);
                out += '\n';
                // The dump is only as exact as the stored form.
                EXPECT_EQ(ReportInput::fromJson(input.toJson()), input) << today << ' ' << name.toStdString();
            }
    return out;
}

TEST(ReportComputeGolden, EveryComputationGivesTheCheckedInOutput) {
    test::ZoneGuard zone("Europe/Warsaw");
    const QByteArray bytes = dump();
    const QString path = goldenPath();
    if (qEnvironmentVariableIntValue("VITREL_WRITE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(test::writeAll(path, bytes));
        return;
    }
    const QByteArray golden = test::readAll(path);
    ASSERT_FALSE(golden.isEmpty()) << "missing " << path.toStdString();
    const QList<QByteArray> got = bytes.split('\n');
    const QList<QByteArray> want = golden.split('\n');
    ASSERT_EQ(got.size(), want.size());
    // Line by line, so a failure names the run that moved.
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1 << " differs from " << path.toStdString();
}

} // namespace
} // namespace vitrel
