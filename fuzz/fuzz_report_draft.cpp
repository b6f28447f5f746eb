// A model's report reply is untrusted text. Whatever it holds, the schema check
// and the document reader must finish, and a document that reads must write
// back to a text that reads as the same document.
#include "common/Json.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportDraft.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace vitrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QJsonObject schema = ReportContract::jsonSchema(false);
    if (const Result<QJsonValue> parsed = json::parse(bytes))
        ReportContract::schemaErrors(parsed.value(), schema);

    const ReportRead<ReportDraft> draft = ReportDraft::readText(bytes);
    if (!draft.ok()) {
        if (draft.failure().path.isEmpty() || draft.failure().description.isEmpty()) std::abort();
        return 0;
    }
    for (const ReportBlock& block : draft->blocks) {
        block.texts();
        block.factRefs();
    }
    const ReportRead<ReportDraft> again = ReportDraft::readText(draft->json().toUtf8());
    if (!again.ok() || !(again.value() == draft.value())) std::abort();
    return 0;
}
