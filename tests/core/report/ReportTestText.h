#pragma once

#include "support/TestSupport.h"
#include "support/Printers.h"

#include <QString>

namespace vitrel::test {

} // namespace vitrel::test
