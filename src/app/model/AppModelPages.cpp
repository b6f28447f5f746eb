// Pages from chat answers: when an answer may become a page, the one page task,
// artifacts.json with at most 20 pages per chat, and the ticks of checkboxes.
#include "app/model/AppModel.h"

#include "pages/ArtifactStore.h"

namespace vitrel {

bool AppModel::asksForPage(const QString& text) {
    static const QStringList keywords{
        QStringLiteral("chart"),  QStringLiteral("graph"), QStringLiteral("plot"),
        QStringLiteral("page"),   QStringLiteral("report"), QStringLiteral("visual"),
        QStringLiteral("trend"),  QStringLiteral("compare"), QStringLiteral("table"),
    };
    const QString lower = text.toLower();
    for (const QString& k : keywords)
        if (lower.contains(k)) return true;
    return false;
}

bool AppModel::canMakePage(const ChatTurn&) const {
    return false;
}

QCoro::Task<> AppModel::makePage(QUuid) {
    co_return;
}

QCoro::Task<> AppModel::pageTask(QString, QString, QString, std::optional<QString>, AdvisorModelKind, QUuid,
                                 QUuid) {
    co_return;
}

QUuid AppModel::storeArtifact(const ArtifactSpec&, const QUuid&) {
    return {};
}

void AppModel::reloadArtifacts() {
    QList<AdvisorArtifact> pages;
    if (m_activeID) {
        ArtifactStore store(m_dataFolder);
        ArtifactStore::Loaded loaded = store.load();
        noteStoreProblem(loaded.error);
        for (AdvisorArtifact& a : loaded.pages)
            if (a.sessionID == *m_activeID) pages.append(std::move(a));
    }
    setArtifacts(std::move(pages));
}

std::optional<AdvisorArtifact> AppModel::artifact(const QUuid&) const {
    return std::nullopt;
}

void AppModel::setArtifactCheck(const QUuid&, const QString&, bool) {}

} // namespace vitrel
