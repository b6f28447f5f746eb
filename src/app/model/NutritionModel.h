#pragma once

#include "app/model/FeatureModel.h"
#include "health/NutritionBoard.h"
#include "stores/MacFavorites.h"

#include <QString>

namespace vitrel {

// What the nutrition page asks of the app model: the current nutrition
// board, its fixed question to the chat, saving a meal made on this computer
// and the corpus importer. The page keeps its own view state.
class NutritionModel : public FeatureModel {
    Q_OBJECT
public:
    explicit NutritionModel(AppModel& model);

    static QString question();

    // The board, rebuilt first when the phone data or the favourites changed.
    const NutritionBoard& board();
    // Starts a new chat and asks the page's question in it.
    void ask();
    // Keeps the favourite first among this computer's favourites.
    void saveFavorite(const MacFavorite& favorite);
    void showImporter();
};

} // namespace vitrel
