// A chat answer is untrusted model text: whatever it holds, splitting off a
// page spec, reading it, building a page from it and rendering either page
// must finish, and no text of it may open or close an element of the page's
// own: the document keeps exactly its one script element and no image. The
// same bytes read as a stored page list (every block type) must render too.
#include "artifacts/Artifact.h"
#include "artifacts/ArtifactDraft.h"
#include "artifacts/ArtifactPage.h"
#include "artifacts/PageBuilder.h"
#include "artifacts/PageNarrative.h"

#include "common/Json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace vitrel;

namespace {

void checkDocument(const QString& doc) {
    if (doc.count(QStringLiteral("<script")) != 1 || doc.count(QStringLiteral("</script")) != 1) std::abort();
    if (doc.contains(QStringLiteral("<img")) || doc.contains(QStringLiteral("<iframe"))) std::abort();
    if (!doc.endsWith(QStringLiteral("</html>"))) std::abort();
}

void checkRoundTrip(const ArtifactSpec& spec) {
    const auto back = artifact_json::spec(artifact_json::toJson(spec));
    if (!back || !(*back == spec)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const ArtifactDraft::Split split = ArtifactDraft::split(answer);
    ArtifactChecks checks{{QStringLiteral("c0"), true}, {QStringLiteral("</script>"), true}};
    if (split.spec) {
        if (split.spec->blocks.isEmpty() || split.spec->blocks.size() > 40) std::abort();
        checkRoundTrip(*split.spec);
        checkDocument(ArtifactPage::html(*split.spec, checks));
    }

    // The same text as the data slice, the reply and the model's narrative.
    const auto narrative = PageBuilder::parseNarrative(answer);
    const auto built = PageBuilder::build(split.prose, answer, answer, split.prose, narrative);
    if (built) {
        checkRoundTrip(*built);
        checkDocument(ArtifactPage::html(*built, checks));
    }
    if (built.has_value() != PageBuilder::canBuild(answer)) std::abort();

    // The same bytes as a stored page list: whatever reads renders safely.
    if (const auto stored = json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        stored && stored->isArray()) {
        for (const QJsonValue& v : stored->toArray()) {
            if (const auto page = artifact_json::artifact(v))
                checkDocument(ArtifactPage::html(page->spec, page->checks));
            else if (const auto spec = artifact_json::spec(v))
                checkDocument(ArtifactPage::html(*spec, checks));
        }
    }
    return 0;
}
