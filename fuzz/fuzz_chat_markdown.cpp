// A model's reply is untrusted text: whatever it holds, the Markdown layout
// must finish, keep only web and mail links, and give back runs whose text
// never loses a character of the reply's words to markup it could not read.
#include "advisor/ChatMarkdown.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace vitrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ChatMarkdown::RichText shown = ChatMarkdown::attributed(text);
    for (const ChatMarkdown::Run& run : shown.runs) {
        if (run.text.isEmpty()) std::abort();
        if (run.link.isEmpty()) continue;
        const QString scheme = run.link.section(u':', 0, 0).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
            scheme != QLatin1String("mailto"))
            std::abort();
    }
    for (size_t i = 1; i < shown.runs.size(); ++i)
        if (shown.runs[i].style == shown.runs[i - 1].style && shown.runs[i].link == shown.runs[i - 1].link)
            std::abort();
    return 0;
}
