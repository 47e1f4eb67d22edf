#pragma once

#include "models/panel_definition.h"
#include "utils/json.h"

#include <QByteArray>
#include <QList>

namespace qb {

// The whole-file form of the panel list: one JSON array of panel objects in tab order.
class PanelsFile
{
public:
    struct Contents
    {
        QList<PanelDefinition> panels;
        // Elements of the array, and how many of them could not be read as panels.
        int elementCount = 0;
        int skippedCount = 0;
    };

    // Two-space indent, no trailing newline.
    static QByteArray encode(const QList<PanelDefinition>& panels);
    // The same bytes, handed to sink in pieces of at most about pieceSize bytes as they are made,
    // so that a save writes each piece while it is still in the processor's cache and never
    // holds the whole file (whose fresh pages cost more than its encoding).
    static void encode(const QList<PanelDefinition>& panels, const json::Writer::Sink& sink,
                       qsizetype pieceSize = kPieceSize);

    static constexpr qsizetype kPieceSize = 256 * 1024;

    // About how many bytes one panel takes encoded, so that a buffer made for it is rarely grown:
    // a long assessment would otherwise be copied megabytes at a time as it is written.
    static qsizetype expectedSize(const PanelDefinition& panel);

    // Throws json::JsonError when the bytes are not JSON (bad UTF-8 included) or not an array.
    // Elements that are not readable panels are skipped and counted.
    static Contents decode(const QByteArray& bytes);

    // The panels of a file given to an import or a restore: one panel object, or the elements of an
    // array that are objects; none for any other value. Throws json::JsonError when the bytes are
    // not JSON or an object is not a readable panel. With freshIds the panels and their buttons
    // take new ids, whatever the file holds under "id".
    static QList<PanelDefinition> decodePanelObjects(const QByteArray& bytes, bool freshIds);

    // The array's elements that are JSON objects, as they are; throws like decode.
    static QList<json::Json> decodeObjects(const QByteArray& bytes);
};

} // namespace qb
