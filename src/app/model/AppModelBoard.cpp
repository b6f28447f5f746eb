// The board cache on the app model: every page reads the phone's data through
// `boards()`, which rebuilds the boards only when the data they were made from
// changed, and moves the brief baseline along with the findings.
#include "app/model/AppModel.h"
#include "app/model/BoardsOfTheData.h"

namespace vitrel {

const BoardCache& AppModel::boards() {
    // Boards of stores not read yet would show no data, and their findings
    // would move the brief baseline past everything it held.
    if (!m_listener->storesLoaded()) return m_boards;
    if (m_boardsInBackground) {
        // The records only when already read: else the worker reads them.
        const quint64 revision = m_listener->libraryRevision();
        const PhoneDataPtr known = m_phoneData && m_phoneDataRevision == revision ? m_phoneData : nullptr;
        const BoardCache::Inputs inputs{m_listener->corpus(), m_listener->library(), revision,
                                        m_mealsRevision,      m_macFavorites,         known};
        m_rebuilder.request(inputs, m_clock());
        return m_boards;
    }
    const BoardCache::Inputs inputs{m_listener->corpus(), m_listener->library(), m_listener->libraryRevision(),
                                    m_mealsRevision,      m_macFavorites,         phoneData()};
    if (m_boards.refresh(inputs, m_clock())) boardsRebuilt();
    return m_boards;
}

bool boardsOfTheData(AppModel& model) {
    const std::optional<BoardCache::Token>& token = model.boards().token();
    const AdvisorCorpus& corpus = model.listener().corpus();
    return token && token->libraryRevision == model.listener().libraryRevision() &&
           token->mealsRevision == model.mealsRevision() && token->updatedAt == corpus.updatedAt &&
           token->days == qsizetype(corpus.days.size());
}

void AppModel::boardsRebuilt() {
    m_labResultCache.clear();
    m_labPreviewCache.clear();
    BriefBaseline next = m_briefBaseline.advanced(m_boards.findings());
    if (next != m_briefBaseline) {
        m_briefBaseline = std::move(next);
        // A failed save is dropped: the baseline in memory stays advanced.
        (void)m_briefBaselineStore->save(m_briefBaseline);
    }
}

PhoneLibrary AppModel::libraryForBoard() {
    const BoardCache::Inputs inputs{m_listener->corpus(), m_listener->library(), m_listener->libraryRevision(),
                                    m_mealsRevision, m_macFavorites};
    return m_boards.boardLibrary(inputs);
}

QString AppModel::boardToken() const {
    return m_boards.token() ? m_boards.token()->text() : QString();
}

void AppModel::addMacFavorite(MacFavorite favorite) {
    m_macFavorites.insert(m_macFavorites.begin(), std::move(favorite));
    Q_EMIT macFavoritesChanged();
    bumpMealsRevision();
    // A failed save keeps the list in memory ahead of the file and says so;
    // the next good save clears only this message.
    static const QString failure = QStringLiteral("Your meal favourites could not be saved: ");
    const Result<void> saved = MacFavorites::save(m_macFavorites, m_macFavoritesPath, m_clock);
    if (!saved)
        setSaveMessage(failure + saved.error());
    else if (m_saveMessage && m_saveMessage->startsWith(failure))
        setSaveMessage(std::nullopt);
}

} // namespace vitrel
