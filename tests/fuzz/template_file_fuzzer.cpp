// Arbitrary bytes as a template file of the Templates folder: reading never crashes, and the
// nesting limit holds exactly.
#include "nesting_check.h"
#include "services/template_panel_loader.h"

#include <cstdint>

namespace {

bool reads(const QByteArray& bytes)
{
    try {
        const qb::TemplateGroup group = qb::TemplatePanelLoader::readTemplateFile(bytes, "Fuzz.pnx");
        for (const qb::ButtonTemplate& button : group.buttons) {
            (void)button.toDragData(button.width(), button.height());
        }
        return true;
    } catch (const qb::json::JsonError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)reads(bytes);
    qb::fuzz::checkNestingLimit(bytes, R"({"title":"T","buttons":[],"later":)", "}", reads);
    return 0;
}
