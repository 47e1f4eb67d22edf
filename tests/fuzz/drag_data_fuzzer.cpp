// Arbitrary text as the drag data of a template chip, which any program can offer in a drop:
// reading never crashes, what is read survives another round through the drag form, and the
// nesting limit holds exactly.
#include "models/button_template.h"
#include "nesting_check.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool reads(const QByteArray& bytes)
{
    const auto read = qb::ButtonTemplate::fromDragData(QString::fromUtf8(bytes));
    if (!read) {
        return false;
    }
    const auto again = qb::ButtonTemplate::fromDragData(read->button.toDragData(read->width, read->height));
    if (!again || !(again->button == read->button) || again->width != read->width ||
        again->height != read->height) {
        std::abort();
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)reads(bytes);
    qb::fuzz::checkNestingLimit(bytes, R"({"label":"A","output":"a","later":)", "}||60||30", reads);
    return 0;
}
