#pragma once
// The stores the app keeps (corpus.json, library.json, archive.json) written
// for `days` days of phone-written data, for a benchmark that starts from them.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "stores/Archive.h"
#include "stores/CorpusStore.h"

#include <QDir>
#include <QFile>

namespace vitrel::bench {

inline void writeStores(const QString& folder, int days, const QDate& today = QDate(2026, 12, 14)) {
    const PhoneLibrary library = phoneWrittenLibrary(days, today);
    AdvisorCorpus corpus;
    corpus.days = years(today, days);
    corpus.updatedAt = today.toString(Qt::ISODate) + QStringLiteral("T07:00:00Z");
    (void)CorpusStore::inFolder(folder, systemClock()).save(corpus);
    QFile file(QDir(folder).filePath(QStringLiteral("library.json")));
    if (file.open(QIODevice::WriteOnly)) file.write(*encodeStringMap(library));
    file.close();
    (void)ArchiveStore(QDir(folder).filePath(Archive::fileName()), systemClock())
        .save(Archive::fold(library, {}));
}

} // namespace vitrel::bench
