/*
 * Checks the JSON Schema that ReportContract generates in two forms, one with length and count
 * limits and a strict one without them. The first tests compare structure and text, the golden
 * test compares bytes with checked-in files, and the last one puts a table of documents through an
 * outside validator. There documents() supplies the cases with their expected verdicts, validate()
 * writes them to disk and runs Python, and the test holds the answers against both the table and
 * ReportContract's own checker.
 */
#include "core/report/ReportTestSupport.h"

#include "report/records/ReportContract.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// A new limit keyword in the schema has to be added here too, or the comparison of the two forms
// fails.
const QStringList limitKeys{QStringLiteral("minLength"), QStringLiteral("maxLength"),
                            QStringLiteral("minItems"),  QStringLiteral("maxItems"),
                            QStringLiteral("$schema"),   QStringLiteral("$id"),
                            QStringLiteral("title")};

// Rebuilds the value recursively and drops the listed keys at whatever depth they stand. It goes
// by key name alone, so a block field named title would be dropped from its properties as well.
QJsonValue withoutLimits(const QJsonValue& v) {
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : v.toArray())
            out.append(withoutLimits(e));
        return out;
    }
    if (!v.isObject()) return v;
    QJsonObject out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!limitKeys.contains(it.key())) out.insert(it.key(), withoutLimits(it.value()));
    return out;
}

// Every object schema in the tree (those with "properties").
void objectSchemas(const QJsonValue& v, QList<QJsonObject>& out) {
    if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            objectSchemas(e, out);
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    // An object is added before its children are searched, and one that occurs in two places is
    // added twice, so the count covers occurrences.
    if (o.contains(QLatin1String("properties"))) out << o;
    for (auto it = o.begin(); it != o.end(); ++it)
        objectSchemas(it.value(), out);
}

QString dataPath(const QString& name) {
    // An unset variable and an empty one both read as empty text and lead to the fallback.
    QString root = qEnvironmentVariable("VITREL_TEST_DATA");
    // Run outside ctest, the program finds the data beside its sources.
    if (root.isEmpty()) root = QStringLiteral(QT_TESTCASE_SOURCEDIR "/data");
    return QDir(root).filePath(name);
}

TEST(ReportSchema, StrictFormIsTheFormWithLimitsWithoutThem) {
    const QJsonObject limits = ReportContract::jsonSchema(false);
    const QJsonObject strict = ReportContract::jsonSchema(true);
    EXPECT_EQ(withoutLimits(limits), QJsonValue(strict));
    EXPECT_EQ(withoutLimits(strict), QJsonValue(strict));
    // Two copies of the strict form would pass both comparisons above.
    EXPECT_NE(limits, strict);
    EXPECT_EQ(limits.value(QLatin1String("title")).toString(), QStringLiteral("Vitrel report 1.1"));
    EXPECT_FALSE(limits.value(QLatin1String("properties")).toObject().contains(QLatin1String("look")));
}

TEST(ReportSchema, BlockSchemasFollowTheBlockTypesAndEveryObjectIsClosed) {
    const QJsonObject schema = ReportContract::jsonSchema(false);
    // A missing step on this path yields an empty object, not an error, so a wrong path shows up
    // as a size of 0 below.
    const QJsonArray anyOf = schema.value(QLatin1String("properties"))
                                 .toObject()
                                 .value(QLatin1String("blocks"))
                                 .toObject()
                                 .value(QLatin1String("items"))
                                 .toObject()
                                 .value(QLatin1String("anyOf"))
                                 .toArray();
    ASSERT_EQ(anyOf.size(), 15);
    // The schemas must stand in the same order as blockTypes, since both are read with the same
    // index.
    for (qsizetype i = 0; i < anyOf.size(); ++i) {
        const QJsonObject block = anyOf.at(i).toObject();
        EXPECT_EQ(block.value(QLatin1String("required")).toArray().first().toString(),
                  QStringLiteral("type"));
        EXPECT_EQ(block.value(QLatin1String("properties")).toObject().value(QLatin1String("type")),
                  QJsonValue(QJsonObject{{"type", "string"}, {"const", ReportContract::blockTypes.at(i)}}));
    }
    QList<QJsonObject> objects;
    objectSchemas(schema, objects);
    EXPECT_EQ(objects.size(), 1 + 15 + 4); // root, blocks, tile, annotation, item, row
    for (const QJsonObject& o : objects)
        EXPECT_EQ(o.value(QLatin1String("additionalProperties")), QJsonValue(false));
}

TEST(ReportSchema, CompactTextSortsKeysAndLeavesSlashesPlain) {
    const QString text = ReportContract::jsonSchemaText(false, false);
    // Sorted order puts $id and $schema first because the dollar sign comes before letters. A JSON
    // writer may escape slashes with a backslash, which this text rules out.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        R"({"$id":"app.vitrel.report.v1","$schema":"https://json-schema.org/draft/2020-12/schema",)"
        R"("additionalProperties":false,"properties":{)")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral(R"("required":["schema","blocks"],"title":"Vitrel report 1.1","type":"object"})")));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    // The pretty form is the same schema.
    EXPECT_EQ(test::parseObject(ReportContract::jsonSchemaText(true, true).toUtf8()),
              ReportContract::jsonSchema(true));
}

TEST(ReportSchema, TextIsByteStableAgainstTheCheckedInCopies) {
    struct Case {
        const char* file;
        bool strict;
    };
    for (const Case c :
         {Case{"report/report-schema.json", false}, Case{"report/report-schema-strict.json", true}}) {
        SCOPED_TRACE(c.file);
        // After a deliberate change of the schema, VITREL_WRITE_GOLDEN=1 rewrites the copies.
        if (qEnvironmentVariableIsSet("VITREL_WRITE_GOLDEN"))
            test::writeAll(dataPath(QString::fromUtf8(c.file)),
                           ReportContract::jsonSchemaText(c.strict, false).toUtf8());
        QFile file(dataPath(QString::fromUtf8(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // The bytes are compared as they are, so a newline that an editor adds at the end of the
        // file makes this fail.
        EXPECT_EQ(ReportContract::jsonSchemaText(c.strict, false).toUtf8(), file.readAll());
    }
}

// Debian's python3-jsonschema, a validator written elsewhere, judges our schema
// and documents; it must agree with our own checker on every document.
QString python() {
    // The system interpreter comes first because a python3 found on the path may be another one,
    // without the Debian module. The result is empty when neither exists.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian
                                            : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// With -c, argv[0] is "-c" and the schema path is argv[1]. The script prints one line per document
// in the order given. A bad schema or a failed assertion ends it with a nonzero code, which
// validate() turns into no verdicts. The strict form has no $schema key, so that check is
// conditional.
const char* const validatorScript = R"(
import json, sys
from jsonschema import Draft202012Validator, validators
schema = json.load(open(sys.argv[1], encoding="utf-8"))
Draft202012Validator.check_schema(schema)
if "$schema" in schema:
    assert validators.validator_for(schema) is Draft202012Validator
v = Draft202012Validator(schema)
for path in sys.argv[2:]:
    doc = json.load(open(path, encoding="utf-8"))
    print("ok" if v.is_valid(doc) else "rejected")
)";

// The json must parse even in a case meant to be rejected: a syntax error would stop the script
// and cost the verdicts of all documents.
struct Document {
    const char* name;
    QByteArray json;
    bool valid;       // against the form with limits
    bool validStrict; // against the strict form
};

std::vector<Document> documents() {
    ReportDraft withLook = test::everyBlockDraft();
    withLook.look = test::someLook();
    const QByteArray headline = R"({"type":"headline","text":"Fine","tone":"neutral"})";
    const auto doc = [](const QByteArray& blocks) {
        return R"({"schema":"app.vitrel.report.v1","blocks":[)" + blocks + "]}";
    };
    // The two verdicts differ just where a count or length limit is broken: 15 blocks on one page,
    // a text of 71 characters, and no blocks. Faults of structure fail both forms.
    return {
        {"every block type, first page", test::everyBlockHalves()[0].json().toUtf8(), true, true},
        {"every block type, second page", test::everyBlockHalves()[1].json().toUtf8(), true, true},
        {"every block type on one page of 15", test::everyBlockDraft().json().toUtf8(), false, true},
        {"one headline", doc(headline), true, true},
        {"unknown field in a block", doc(R"({"type":"headline","text":"Fine","tone":"neutral","note":"x"})"),
         false, false},
        {"unknown field in a tile",
         doc(R"({"type":"metric_tiles","tiles":[{"label":"a","value_ref":"v","x":1}]})"), false, false},
        {"tone of the wrong type", doc(R"({"type":"headline","text":"Fine","tone":1})"), false, false},
        {"series refs of the wrong type",
         doc(R"({"type":"chart","chart_kind":"bars","series_refs":"s","range":"full"})"), false, false},
        {"unknown block type", doc(R"({"type":"poem","text":"Fine"})"), false, false},
        {"tone outside its list", doc(R"({"type":"headline","text":"Fine","tone":"loud"})"), false, false},
        {"a look at the root", withLook.json().toUtf8(), false, false},
        {"text too long",
         doc(R"({"type":"headline","text":")" + QByteArray(71, 'a') + R"(","tone":"neutral"})"), false, true},
        {"no blocks", doc(""), false, true},
        {"wrong schema id", R"({"schema":"v2","blocks":[)" + headline + "]}", false, false},
    };
}

std::vector<bool> validate(const QString& schemaText, const std::vector<Document>& docs, QString* output) {
    // The directory and its files are deleted when this goes out of scope, so it has to outlive
    // the process.
    QTemporaryDir dir;
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(validatorScript),
                     dir.filePath(QStringLiteral("schema.json"))};
    test::writeAll(args.last(), schemaText.toUtf8());
    for (size_t i = 0; i < docs.size(); ++i) {
        args << dir.filePath(QStringLiteral("doc%1.json").arg(i));
        test::writeAll(args.last(), docs[i].json);
    }
    QProcess p;
    p.start(python(), args);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    std::vector<bool> verdicts;
    // The empty result fails the caller's size check, which prints the output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return verdicts;
    // The output also holds standard error, so a warning there adds a line and shows as a wrong
    // number of verdicts.
    for (const QString& line : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        verdicts.push_back(line == QLatin1String("ok"));
    return verdicts;
}

TEST(ReportSchema, AnOutsideValidatorAcceptsOurDocumentsAndRejectsFaultyBlocks) {
    ASSERT_FALSE(python().isEmpty()) << "python3 with python3-jsonschema is needed";
    const std::vector<Document> docs = documents();
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "with limits");
        QString output;
        const std::vector<bool> verdicts =
            validate(ReportContract::jsonSchemaText(strict, false), docs, &output);
        // Fatal, because the loop below indexes verdicts by document.
        ASSERT_EQ(verdicts.size(), docs.size()) << output.toStdString();
        for (size_t i = 0; i < docs.size(); ++i) {
            SCOPED_TRACE(docs[i].name);
            EXPECT_EQ(verdicts[i], strict ? docs[i].validStrict : docs[i].valid);
            // Our checker is compared with the outside verdict, not with the table, so a
            // disagreement between the two is seen even where the table is wrong.
            const QStringList ours = ReportContract::schemaErrors(test::parseObject(docs[i].json),
                                                                  ReportContract::jsonSchema(strict));
            EXPECT_EQ(ours.isEmpty(), verdicts[i]) << ours.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
} // namespace vitrel
