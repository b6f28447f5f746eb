// Placeholder bodies of the operations built in their own source files; each
// goes when its real body lands.
#include "app/model/AppModel.h"

namespace vitrel {} // namespace vitrel
