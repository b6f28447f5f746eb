/*
 * Makes, saves and reads back the record of one report run. make copies what it needs from the
 * routine, the input and the contract, so the record still tells what was asked and under which
 * versions after the routine has been edited. The written report is kept as JSON text: draft
 * parses it, blocks takes the blocks from the draft, and headline fills the first title from the
 * registry inside the stored input.
 */
#include "report/records/ReportRun.h"

#include "common/JsonRecord.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportHydrator.h"
#include "report/records/ReportJson.h"

#include <QJsonArray>

#include <array>

namespace vitrel {

namespace {

using jsonrecord::Reader;

// The statuses statusFromRaw searches. One missing here could still be written by rawValue, but a
// run holding it would be refused on reading, so a new status goes into both.
constexpr std::array kStatuses{
    ReportRun::Status::ready,  ReportRun::Status::fromTemplate,     ReportRun::Status::generationFailed,
    ReportRun::Status::stable, ReportRun::Status::insufficientData, ReportRun::Status::silent};

} // namespace

// These texts are the stored form and need not match the enumerator: fromTemplate is saved as
// "template".
QString ReportRun::rawValue(Status s) {
    switch (s) {
    case Status::ready:
        return QStringLiteral("ready");
    case Status::fromTemplate:
        return QStringLiteral("template");
    case Status::generationFailed:
        return QStringLiteral("generation_failed");
    case Status::stable:
        return QStringLiteral("stable");
    case Status::insufficientData:
        return QStringLiteral("insufficient_data");
    case Status::silent:
        return QStringLiteral("silent");
    }
    return {};
}

// Compares against rawValue, so each text is written in one place and both directions agree.
std::optional<ReportRun::Status> ReportRun::statusFromRaw(const QString& raw) {
    for (Status s : kStatuses)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

const QStringList& ReportRun::notUsefulReasons() {
    static const QStringList reasons{QStringLiteral("Already knew"), QStringLiteral("Not relevant"),
                                     QStringLiteral("Unclear"),      QStringLiteral("Wrong data"),
                                     QStringLiteral("Too long"),     QStringLiteral("Not actionable")};
    return reasons;
}

// Arguments taken by value are moved into the record. Feedback, seen and hidden are not set here
// and keep their defaults.
ReportRun ReportRun::make(QString id, qint64 schema, const ReportRoutine& routine, QString ranAt,
                          ReportTrigger trigger, Status status, GateOutcome gate, ReportInput input,
                          QString reportJSON, std::optional<QString> model, bool cloud, QStringList replies,
                          QList<ReportIssue> issues, QString checks, std::optional<QString> note) {
    ReportRun r;
    r.id = std::move(id);
    r.schema = schema;
    r.routineID = routine.id;
    // The shown name, so a routine whose own name is blank leaves its template's title in the
    // record.
    r.routineName = routine.shownName();
    r.question = routine.question;
    r.ranAt = std::move(ranAt);
    r.trigger = trigger;
    r.status = status;
    r.gate = std::move(gate);
    r.from = input.from;
    r.to = input.to;
    r.compareFrom = input.compareFrom;
    r.compareTo = input.compareTo;
    r.source = input.source;
    r.reportJSON = std::move(reportJSON);
    // The contract's versions at the time of the run; fromJson later restores the stored ones
    // instead of these constants.
    r.reportVersion = ReportContract::version;
    r.promptVersion = ReportContract::promptVersion;
    r.rulesVersion = ReportContract::rulesVersion;
    // Must come before the move on the next line: afterwards input may be left empty, and the hash
    // would no longer be that of the registry the run used.
    r.inputHash = input.registry.inputHash();
    r.input = std::move(input);
    r.model = std::move(model);
    r.cloud = cloud;
    r.replies = std::move(replies);
    r.issues = std::move(issues);
    r.checks = std::move(checks);
    r.note = std::move(note);
    return r;
}

// Parses the text on every call and keeps nothing, so hold on to the result when using it more
// than once. Text that cannot be read gives no draft.
std::optional<ReportDraft> ReportRun::draft() const {
    auto read = ReportDraft::readText(reportJSON.toUtf8());
    if (!read) return std::nullopt;
    return std::move(read).value();
}

std::optional<QList<ReportBlock>> ReportRun::blocks() const {
    auto d = draft();
    if (!d) return std::nullopt;
    return std::move(d->blocks);
}

bool ReportRun::surfaces() const {
    // Two separate conditions: a silent run does not surface whatever hidden says, and a run of
    // another status is kept back only by hidden.
    return status != Status::silent && !hidden;
}

QString ReportRun::headline() const {
    // An unreadable report counts as an empty list, so the loop is skipped and the routine's name
    // is used. Otherwise the first headline or cover in block order wins, whichever kind it is.
    for (const ReportBlock& b : blocks().value_or(QList<ReportBlock>{})) {
        if (const auto* h = b.as<ReportBlock::Headline>())
            return ReportHydrator::fill(h->text, input.registry);
        if (const auto* c = b.as<ReportBlock::Cover>()) return ReportHydrator::fill(c->text, input.registry);
    }
    return routineName;
}

QString ReportRun::wordsBy() const {
    switch (status) {
    case Status::generationFailed:
        return QStringLiteral("Rules (the model did not answer)");
    case Status::ready:
        // Tested before the model is dereferenced. For a ready run without a model the answer is
        // "Rules"; with a local model M it is "M, on this computer", and with a cloud model just
        // "M".
        if (!model) return QStringLiteral("Rules");
        return cloud ? *model : *model + QStringLiteral(", on this computer");
    // Covers template, stable, insufficient data and silent runs, where a stored model name is not
    // looked at.
    default:
        return QStringLiteral("Rules on this computer");
    }
}

QJsonObject ReportRun::Feedback::toJson() const {
    QJsonObject o{{QStringLiteral("useful"), useful}, {QStringLiteral("at"), at}};
    reportjson::put(o, QStringLiteral("reason"), reason);
    return o;
}

std::optional<ReportRun::Feedback> ReportRun::Feedback::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    Feedback out;
    out.useful = f.boolean("useful");
    out.reason = f.optionalText("reason");
    out.at = f.text("at");
    if (!f.ok()) return std::nullopt;
    return out;
}

QJsonObject ReportRun::toJson() const {
    QJsonArray issueArray;
    for (const ReportIssue& i : issues)
        issueArray.append(i.toJson());
    // The trigger needs the namespace in front of rawValue: inside this class the plain name finds
    // only the member that takes a Status.
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("schema"), schema},
        {QStringLiteral("routineID"), routineID},
        {QStringLiteral("routineName"), routineName},
        {QStringLiteral("question"), question},
        {QStringLiteral("ranAt"), ranAt},
        {QStringLiteral("trigger"), vitrel::rawValue(trigger)},
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("gate"), gate.toJson()},
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("source"), source},
        {QStringLiteral("reportJSON"), reportJSON},
        {QStringLiteral("reportVersion"), reportVersion},
        {QStringLiteral("promptVersion"), promptVersion},
        {QStringLiteral("rulesVersion"), rulesVersion},
        {QStringLiteral("input"), input.toJson()},
        {QStringLiteral("inputHash"), inputHash},
        {QStringLiteral("cloud"), cloud},
        {QStringLiteral("replies"), jsonrecord::textArray(replies)},
        {QStringLiteral("issues"), issueArray},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("seen"), seen},
        {QStringLiteral("hidden"), hidden},
    };
    reportjson::put(o, QStringLiteral("compareFrom"), compareFrom);
    reportjson::put(o, QStringLiteral("compareTo"), compareTo);
    reportjson::put(o, QStringLiteral("model"), model);
    reportjson::put(o, QStringLiteral("note"), note);
    if (feedback) o.insert(QStringLiteral("feedback"), feedback->toJson());
    return o;
}

std::optional<ReportRun> ReportRun::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    Reader f(o);
    ReportRun r;
    r.id = f.text("id");
    r.schema = f.integer("schema");
    r.routineID = f.text("routineID");
    r.routineName = f.text("routineName");
    r.question = f.text("question");
    r.ranAt = f.text("ranAt");
    const auto trigger = triggerFromRaw(f.text("trigger"));
    const auto status = statusFromRaw(f.text("status"));
    // Leaves early because both optionals are dereferenced right below; an unknown trigger or
    // status refuses the run.
    if (!trigger || !status) return std::nullopt;
    r.trigger = *trigger;
    r.status = *status;
    r.gate = f.record<GateOutcome>("gate", &GateOutcome::fromJson);
    r.from = f.text("from");
    r.to = f.text("to");
    r.compareFrom = f.optionalText("compareFrom");
    r.compareTo = f.optionalText("compareTo");
    r.source = f.text("source");
    r.reportJSON = f.text("reportJSON");
    r.reportVersion = f.text("reportVersion");
    r.promptVersion = f.text("promptVersion");
    r.rulesVersion = f.text("rulesVersion");
    r.input = f.record<ReportInput>("input", &ReportInput::fromJson);
    // Taken as stored, not computed again from the input just read.
    r.inputHash = f.text("inputHash");
    r.model = f.optionalText("model");
    r.cloud = f.boolean("cloud");
    r.replies = f.texts("replies");
    const QJsonValue issues = f.value("issues");
    // The reader is checked here, before the issues are walked, and again at the end for the
    // fields read after this point.
    if (!f.ok() || !issues.isArray()) return std::nullopt;
    for (const QJsonValue& item : issues.toArray()) {
        auto issue = ReportIssue::fromJson(item);
        // One unreadable issue refuses the whole run, so a loaded run never has fewer issues than
        // were saved.
        if (!issue) return std::nullopt;
        r.issues.append(std::move(*issue));
    }
    r.checks = f.text("checks");
    r.note = f.optionalText("note");
    // Looked up in the object itself, because absent or null is allowed and means that no feedback
    // was given.
    const QJsonValue feedback = o.value(QStringLiteral("feedback"));
    if (!feedback.isUndefined() && !feedback.isNull()) {
        r.feedback = Feedback::fromJson(feedback);
        // Feedback that is present but unreadable fails the run instead of passing for none.
        if (!r.feedback) return std::nullopt;
    }
    r.seen = f.boolean("seen");
    r.hidden = f.boolean("hidden");
    // Catches failures in checks, note, seen and hidden, which the earlier check came too soon
    // for.
    if (!f.ok()) return std::nullopt;
    return r;
}

} // namespace vitrel
