// Arbitrary bytes as the panel file: reading never crashes, and whatever is read is written in a
// form that reads back to the same bytes (a save followed by a load loses nothing). The file's own
// reader and writer agree with the general ones: the same panels are read, or the same error, as
// json::parse and PanelDefinition::fromJson read, and the same bytes are written as json::dump
// writes of PanelDefinition::toJson.
#include "services/panels_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// What the general reader makes of the bytes: none when it refuses them.
std::optional<qb::PanelsFile::Contents> readGenerally(const QByteArray& bytes)
{
    qb::json::Json array;
    try {
        array = qb::json::parse(bytes);
    } catch (const qb::json::JsonError&) {
        return std::nullopt;
    }
    if (!array.is_array()) {
        return std::nullopt;
    }
    qb::PanelsFile::Contents contents;
    contents.elementCount = static_cast<int>(array.size());
    for (const qb::json::Json& element : array) {
        try {
            contents.panels.append(qb::PanelDefinition::fromJson(element));
        } catch (const std::exception&) {
            ++contents.skippedCount;
        }
    }
    return contents;
}

// The general reader's panels with the fast reader's ids where both drew a fresh one (the input
// had none), so that the two can be compared byte for byte.
QList<qb::PanelDefinition> withDrawnIds(const QList<qb::PanelDefinition>& general,
                                        const QList<qb::PanelDefinition>& fast, const QByteArray& input)
{
    if (general.size() != fast.size()) {
        std::abort();
    }
    const auto drawn = [&](const QString& id) {
        return !input.contains(id.toUtf8());
    };
    QList<qb::PanelDefinition> out;
    for (qsizetype p = 0; p < general.size(); ++p) {
        const QList<qb::PanelButton>& buttons = general[p].buttons();
        if (buttons.size() != fast[p].buttons().size()) {
            std::abort();
        }
        QList<qb::PanelButton> renamed;
        for (qsizetype b = 0; b < buttons.size(); ++b) {
            renamed.append(drawn(buttons[b].id()) ? buttons[b].copyWith({.id = fast[p].buttons()[b].id()})
                                                  : buttons[b]);
        }
        out.append(general[p].copyWith(
            {.id = drawn(general[p].id()) ? fast[p].id() : general[p].id(), .buttons = renamed}));
    }
    return out;
}

QByteArray writeGenerally(const QList<qb::PanelDefinition>& panels)
{
    qb::json::Json array = qb::json::Json::array();
    for (const qb::PanelDefinition& panel : panels) {
        array.push_back(panel.toJson());
    }
    return qb::json::dump(array);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<qb::PanelsFile::Contents> general = readGenerally(bytes);
    qb::PanelsFile::Contents contents;
    try {
        contents = qb::PanelsFile::decode(bytes);
    } catch (const qb::json::JsonError&) {
        if (general) {
            std::abort();
        }
        return 0;
    }
    if (!general || contents.panels.size() + contents.skippedCount != contents.elementCount) {
        std::abort();
    }
    const QByteArray written = qb::PanelsFile::encode(contents.panels);
    if (general->skippedCount != contents.skippedCount || general->elementCount != contents.elementCount ||
        writeGenerally(withDrawnIds(general->panels, contents.panels, bytes)) != written) {
        std::abort();
    }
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
