#pragma once

#include "models/interactive_panel_spec.h"
#include "models/panel_button.h"
#include "utils/json_fwd.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qb {

struct PanelDefinitionChanges;

// One panel: a tab with its buttons, or an interactive assessment. Immutable.
class PanelDefinition
{
public:
    // An absent id gets a fresh UUID.
    explicit PanelDefinition(std::optional<QString> id = std::nullopt, QString title = {},
                             std::optional<QString> accentHex = std::nullopt, QList<PanelButton> buttons = {},
                             std::optional<QString> kind = std::nullopt,
                             std::optional<InteractivePanelSpec> interactiveSpec = std::nullopt);

    static inline const QString interactiveKind = QStringLiteral("interactive");

    const QString& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& accentHex() const { return m_accentHex; }
    const QList<PanelButton>& buttons() const { return m_buttons; }
    const std::optional<QString>& kind() const { return m_kind; }
    const std::optional<InteractivePanelSpec>& interactiveSpec() const { return m_interactiveSpec; }

    // The JSON of an assessment this build could not read, kept (as a json::rawValue) so that a
    // save writes it back as it was instead of dropping it. Gone once a readable assessment
    // replaces it.
    // Null when there is none.
    const json::Json* unreadableInteractiveSpec() const { return m_unreadableSpec.get(); }

    bool isInteractive() const { return m_kind == interactiveKind; }
    // accentHex, or blue when it gives no colour.
    QColor accentColor() const;

    // Left-out fields keep their value; neither the accent nor the assessment can be cleared
    // this way, and the kind is always kept.
    PanelDefinition copyWith(const PanelDefinitionChanges& changes) const;

    json::Json toJson() const;
    // The same object streamed, buttons and all: the whole-file writer uses it.
    void write(json::Writer& writer) const;
    // Throws json::JsonError when the panel cannot be read; an unreadable assessment alone
    // does not make the panel unreadable.
    static PanelDefinition fromJson(const json::Json& object);
    // The panel of the members a reader found (the title falls back to "Untitled"). The
    // assessment's JSON, when there is one, is read here, and kept as it is when it cannot be.
    static PanelDefinition fromMembers(std::optional<QString> id, std::optional<QString> title,
                                       std::optional<QString> accentHex, QList<PanelButton> buttons,
                                       std::optional<QString> kind, const json::Json* interactiveSpec);
    // The same from the fast parser's document.
    static PanelDefinition fromMembers(std::optional<QString> id, std::optional<QString> title,
                                       std::optional<QString> accentHex, QList<PanelButton> buttons,
                                       std::optional<QString> kind, const json::DomValue* interactiveSpec);

    // Identity, title and accent only: a panel whose buttons changed still equals its earlier version.
    bool operator==(const PanelDefinition& other) const;
    bool operator!=(const PanelDefinition& other) const { return !(*this == other); }

private:
    template <typename Out> void putMembers(Out& out) const;
    template <typename V, typename Read>
    static PanelDefinition fromMembersWith(std::optional<QString> id, std::optional<QString> title,
                                           std::optional<QString> accentHex, QList<PanelButton> buttons,
                                           std::optional<QString> kind, const V* interactiveSpec, Read read);

    QString m_id;
    QString m_title;
    std::optional<QString> m_accentHex;
    QList<PanelButton> m_buttons;
    std::optional<QString> m_kind;
    std::optional<InteractivePanelSpec> m_interactiveSpec;
    // Shared between copies: it is never changed once read.
    std::shared_ptr<const json::Json> m_unreadableSpec;
};

struct PanelDefinitionChanges
{
    std::optional<QString> id = {};
    std::optional<QString> title = {};
    std::optional<QString> accentHex = {};
    std::optional<QList<PanelButton>> buttons = {};
    std::optional<InteractivePanelSpec> interactiveSpec = {};
};

size_t qHash(const PanelDefinition& panel, size_t seed = 0);

} // namespace qb
