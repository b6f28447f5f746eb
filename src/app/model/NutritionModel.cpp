/*
 * Passes the nutrition page's requests on to the app model and holds no data of its own.
 */
#include "app/model/NutritionModel.h"

#include "app/model/AppModel.h"

namespace vitrel {

NutritionModel::NutritionModel(AppModel& model) : FeatureModel(model) {}

QString NutritionModel::question() {
    return QStringLiteral("How did I eat this week? Look at calories, protein, and caffeine.");
}

const NutritionBoard& NutritionModel::board() {
    return app().boards().health().nutrition;
}

void NutritionModel::ask() {
    (void)app().newChat();
    // The chat is opened first, then the question becomes the draft, and only then is the ask
    // sent.
    app().setDraft(question());
    (void)app().sendAsk(std::nullopt, QString());
}

void NutritionModel::saveFavorite(const MacFavorite& favorite) {
    app().addMacFavorite(favorite);
}

void NutritionModel::showImporter() {
    app().setShowImporter(true);
}

} // namespace vitrel
