#pragma once

#include <string>

namespace kvcom {

// Copies field n (counted from 0) of the text into out; the separator ends a field. When the
// separator is not '"', a double quote opens or closes a quoted stretch in which separators do
// not count (a backslash before a quote inside one does not close it); the field keeps its
// quotes. False when out or the text is missing, the text is empty or it has fewer than n + 1
// fields; an empty field gives true with out empty.
bool ExtractField(char separator, int n, const char* text, std::string* out);

} // namespace kvcom
