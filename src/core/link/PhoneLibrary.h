#pragma once

#include <QString>
#include <map>

namespace vitrel {
using PhoneLibrary = std::map<QString, QString>;
}
