// Arbitrary bytes as one panel object (the form inside panel files, exports and templates).
#include "models/panel_definition.h"
#include "utils/json.h"

#include <cstdint>
#include <cstdlib>

// Reads the bytes as JSON, then checks round trips: an "interactiveSpec" member read, written and
// read again must write the same JSON, and the whole value read as a panel must write, read back
// equal and write the same JSON. A JsonError is an accepted refusal, and any mismatch aborts so
// the fuzzer records it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qb::json::Json;
    Json value;
    try {
        value =
            qb::json::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const qb::json::JsonError&) {
        return 0;
    }
    // Checked on its own, so that a refused spec still leaves the whole panel to be tried below.
    if (const auto spec = value.find("interactiveSpec"); value.is_object() && spec != value.end()) {
        try {
            const qb::InteractivePanelSpec read = qb::InteractivePanelSpec::fromJson(*spec);
            const Json written = read.toJson();
            // Compares the second write with the first rather than with the input, since reading
            // may normalise values.
            if (qb::InteractivePanelSpec::fromJson(written).toJson() != written) {
                std::abort();
            }
            (void)read.findings();
        } catch (const qb::json::JsonError&) {
        }
    }
    try {
        const qb::PanelDefinition panel = qb::PanelDefinition::fromJson(value);
        const Json written = panel.toJson();
        const qb::PanelDefinition again = qb::PanelDefinition::fromJson(written);
        // Needs both: equal JSON and equal panels.
        if (again.toJson() != written || !(again == panel)) {
            std::abort();
        }
        for (const qb::PanelButton& button : panel.buttons()) {
            (void)button.color();
            (void)button.textColor();
        }
        (void)panel.accentColor();
        (void)qb::json::dump(written);
    } catch (const qb::json::JsonError&) {
    }
    return 0;
}
