// Placeholder bodies of the operations built in their own source files; each
// goes when its real body lands.
#include "app/model/AppModel.h"

namespace vitrel {

QCoro::Task<std::optional<QString>> AppModel::runLab(QString, QString, QString, std::optional<AdvisorModelKind>) {
    co_return std::nullopt;
}

} // namespace vitrel
