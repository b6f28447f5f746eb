#pragma once

#include <QString>

#include <ostream>

#include "support/Printers.h"
