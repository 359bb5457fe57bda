#pragma once

// Windows-1252 bytes of the suite's files to and from QString.

#include <QString>

#include <string>

namespace designer {

QString fromFileText(const std::string& bytes);
// Characters without a Windows-1252 byte become '?'.
std::string toFileText(const QString& text);

} // namespace designer
