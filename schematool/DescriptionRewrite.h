#pragma once

// What the main window does to a description file after a writer saved it: the ".xml" rule for
// the chosen name, and the rewrite of the file's text for the services that read it (no blanks
// around "=", and for VXnet the percent coding that its versions expect).

#include <QString>

enum class DescriptionKind { VXnet, KelnetModbus, KelnetSms };

// The chosen name with ".xml" appended unless it holds ".xml" (case-sensitive) anywhere.
QString WithXmlExtension(const QString& chosen);

// The rewritten text, each replacement for every occurrence, in order: " =" and "= " become "=";
// VXnet: "%" becomes "%25"; the older VXnet versions (3.23.1 and before) then code "%" once more
// and the letters ä Ä ö Ö å Å as %E4 %C4 %F6 %D6 %E5 %C5.
QString RewriteDescriptionText(QString text, DescriptionKind kind, bool olderVXnet);

// Rewrites the file in its own encoding (its XML declaration; UTF-8 when it declares none) and
// saves it atomically. On failure returns false with a message naming the file; the file is then
// as the writer left it.
bool RewriteDescriptionFile(const QString& path, DescriptionKind kind, bool olderVXnet,
                            QString* error = nullptr);
