// Arbitrary bytes as the panel file: reading never crashes, and whatever is read is written in a
// form that reads back to the same bytes (a save followed by a load loses nothing).
#include "services/panels_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qb::PanelsFile::Contents contents;
    try {
        contents = qb::PanelsFile::decode(bytes);
    } catch (const qb::json::JsonError&) {
        return 0;
    }
    if (contents.panels.size() + contents.skippedCount != contents.elementCount) {
        std::abort();
    }
    const QByteArray written = qb::PanelsFile::encode(contents.panels);
    const qb::PanelsFile::Contents again = qb::PanelsFile::decode(written);
    if (again.skippedCount != 0 || again.panels.size() != contents.panels.size()) {
        std::abort();
    }
    if (qb::PanelsFile::encode(again.panels) != written) {
        std::abort();
    }
    (void)qb::PanelsFile::decodeObjects(bytes);
    return 0;
}
