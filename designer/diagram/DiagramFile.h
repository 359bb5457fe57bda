#pragma once

// The wiring-diagram file beside a configuration: the current format with the magic "VX-310"
// and a version (the writer writes 12), and the older one without them, read only. Integers are
// little-endian, texts fixed-width Windows-1252 fields.

#include "designer/diagram/Diagram.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace designer {

inline constexpr char kDiagramMagic[] = "VX-310"; // followed by a zero byte in the file
inline constexpr int kDiagramMagicSize = 7;
inline constexpr std::int16_t kDiagramVersion = 12;
inline constexpr int kDiagramTitleField = 100;
inline constexpr int kFigureRecordSize = 1 + 24; // kind byte and the figure
inline constexpr std::uint8_t kLineKind = 1;
inline constexpr std::uint8_t kRectangleKind = 2;

// The file's bytes for the diagram, in the current format. `lossless` becomes false when a text
// was cut to its field or had a character written as '?'.
QByteArray DiagramBytes(const Diagram& diagram, bool* lossless = nullptr);

// Whether a file has the header: a name ending in .drw (any case) always has it (and is refused
// without it); any other file has it when it starts with the magic and its zero byte.
bool DiagramFileHasHeader(const QString& path, QByteArrayView bytes);

struct DiagramFileResult {
    bool ok = false;
    QString error;           // names the file and what is wrong
    bool lossless = true;    // save: false when some text was cut or had a '?' written
    int version = 0;         // load: the version read, 0 for a file without header
    int accessoriesRead = 0; // load: how many of the five switches the file held (0, 3, 4, 5)
};

// Writes the diagram through a temporary file renamed over the old one; a failed save leaves
// the old file whole.
DiagramFileResult SaveDiagram(const Diagram& diagram, const QString& path);

// Reads the file into a fresh diagram that starts from this one's title texts and switches
// (those the file does not hold keep their values) and has no objects of its own; only a file
// read whole replaces `diagram`. Otherwise `diagram` stays as it was.
DiagramFileResult LoadDiagram(Diagram& diagram, const QString& path);
// The same over bytes already read; `path` names the file in messages and decides the header.
DiagramFileResult ReadDiagram(Diagram& diagram, const QString& path, QByteArrayView bytes);

} // namespace designer
