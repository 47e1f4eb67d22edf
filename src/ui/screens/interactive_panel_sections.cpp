/*
 * Builds the three collapsible sections of an interactive panel's editing screen (findings
 * settings with screening thresholds, the findings item list, and the review prefix and suffix)
 * and keeps them in step with the panels store. Every control writes through change(), which hands
 * a spec-to-spec function to the InteractiveItemsEditor. The store watcher then calls
 * onPanelsChanged, which redraws only when the selected panel or its spec differs from what is
 * shown. Threshold rows are reused by id and kind across redraws, and items go through a model,
 * delegate and view whose callbacks come from itemHooks. Renaming a section heading is tracked
 * here through m_editingHeadingId, m_headingText and an application-wide event filter that ends
 * the edit on an outside click or a Tab away.
 */
#include "ui/screens/interactive_panel_sections.h"

#include "l10n/generated/app_localizations.h"
#include "services/panel_image_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/finding_editor.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/isolated_text_field.h"
#include "ui/widgets/mac_section.h"
#include "ui/widgets/row_check_box.h"
#include "utils/async.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMultiHash>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// The order of the operator drop-down's entries. A threshold row's lambda indexes this array with
// the chosen row, and fill() selects a row by the operator's integer value, so the enum's values
// must follow this same order.
constexpr NumericOperator::Value kOperators[] = {
    NumericOperator::equalTo,         NumericOperator::notEqualTo,  NumericOperator::lessThan,
    NumericOperator::lessThanOrEqual, NumericOperator::greaterThan, NumericOperator::greaterThanOrEqual,
};

// Maps each operator to its localized wording. The two inclusive operators read "at most" and "at
// least" rather than "less than or equal" and "greater than or equal".
QString operatorLabel(NumericOperator::Value op)
{
    const AppLocalizations& messages = AppLocalizations::of();
    switch (op) {
    case NumericOperator::equalTo:
        return messages.operatorEqualTo();
    case NumericOperator::notEqualTo:
        return messages.operatorNotEqualTo();
    case NumericOperator::lessThan:
        return messages.operatorLessThan();
    case NumericOperator::lessThanOrEqual:
        return messages.operatorAtMost();
    case NumericOperator::greaterThan:
        return messages.operatorMoreThan();
    case NumericOperator::greaterThanOrEqual:
        return messages.operatorAtLeast();
    }
    // Reached only if op holds a value outside the enum's six cases.
    return messages.operatorAtLeast();
}

// The whole-number part, the fraction dropped towards zero. A value too long to show in full in
// the stepper's few characters is written with its exponent ("1e+300"): the label would
// otherwise show a run of digits from the middle of the number.
QString wholePart(double value)
{
    // Worked cases: 42.9 becomes "42", and -3.7 truncates to -3 rather than rounding down to -4.
    // 123456789.5 stays under 1e9 and prints as "123456789". 1234567890123 goes to the 'g' branch
    // and prints as "1.23e+12".
    const double whole = std::trunc(value);
    if (std::abs(whole) < 1e9) {
        return QString::number(whole, 'f', 0);
    }
    return QString::number(whole, 'g', 3);
}

// Shared factory for plain-text captions. Plain text keeps markup-like characters in localized
// strings from being rendered, and the palette colour comes from the theme role.
QLabel* label(const QString& text, const char* name, double size = 12,
              ColorRole color = ColorRole::sectionTitle, QFont::Weight weight = QFont::Normal)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QLatin1String(name));
    l->setFont(pixelFont(size, weight));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, themeColor(color));
    l->setPalette(palette);
    return l;
}

// The tooltip is set only when one is given, so boxes built with std::nullopt keep no tooltip at
// all.
QCheckBox* checkboxRow(const QString& text, const char* name, const std::optional<QString>& tooltip)
{
    auto* box = new RowCheckBox(text);
    box->setObjectName(QLatin1String(name));
    box->setFont(pixelFont(12));
    if (tooltip) {
        box->setToolTip(*tooltip);
    }
    return box;
}

// Puts the rows into the layout in this order; rows no longer in it must already be taken care of.
// Linear in the number of rows, however many moved.
template <typename Row>
void arrange(QVBoxLayout* layout, const QList<Row*>& previous, const QList<Row*>& next)
{
    // Equal lists mean no row was added, removed or moved, so the layout is left untouched. This
    // is the common case when a redraw changes only a row's contents.
    if (previous == next) {
        return;
    }
    while (layout->count() > 0) {
        // Deleting the item taken from the layout frees only its layout wrapper. The row widget
        // stays alive under its parent and is added back below if it is still wanted.
        delete layout->takeAt(layout->count() - 1);
    }
    for (Row* row : next) {
        layout->addWidget(row);
        row->setVisible(true);
    }
}

// Whitespace-only text becomes nullopt, so the spec field is cleared rather than storing spaces.
// Any other text is kept as typed, untrimmed: "  " gives nullopt, while " a " stays " a ".
std::optional<QString> clearedWhenBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// --- rows ---

class InteractivePanelSections::ThresholdRow : public QFrame
{
public:
    // Size given both to the style sheet and to the fixed size of the up and down arrows, so the
    // two agree.
    static constexpr QSize kArrowSize{18, 12};

    // One card for one numeric threshold, identified by its kind and id. The row holds no copy of
    // the threshold: every control sends an edit through the owner's updateThreshold or
    // removeThreshold, and the store's redraw then calls fill() with the new values.
    ThresholdRow(InteractivePanelSections& owner, ThresholdKind kind, const QString& id)
        : m_owner(owner), m_kind(kind), m_id(id)
    {
        const AppLocalizations& messages = AppLocalizations::of();
        setObjectName(QStringLiteral("thresholdRow"));
        setStyleSheet(
            QStringLiteral("#thresholdRow { background: %1; border: 1px solid %2; border-radius: 6px; }")
                .arg(themeColor(ColorRole::thresholdCard).name(), themeColor(ColorRole::hairline).name()));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 6, 8, 6);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(4);
        auto* warning = new QLabel(this);
        warning->setPixmap(
            glyphIcon(Glyph::warning, themeColor(ColorRole::thresholdWarning), 14).pixmap(14, 14));
        top->addWidget(warning);
        m_title = label(kind == ThresholdKind::critical ? messages.criticalItemsLabel()
                                                        : messages.totalScoreLabel(),
                        "thresholdTitle", 11, ColorRole::sectionTitle, QFont::DemiBold);
        top->addWidget(m_title);
        top->addStretch();
        column->addLayout(top);
        // The drop-down and the stepper on a line of their own: beside the label the drop-down was
        // squeezed narrower than its longest operator.
        auto* controls = new QHBoxLayout;
        controls->setSpacing(4);
        m_operator = new QComboBox(this);
        m_operator->setObjectName(QStringLiteral("thresholdOperator"));
        m_operator->setFont(pixelFont(11));
        for (const NumericOperator::Value op : kOperators) {
            m_operator->addItem(operatorLabel(op));
        }
        // QComboBox::activated fires only on a user's choice, so fill()'s setCurrentIndex never
        // loops back into a store write.
        connect(m_operator, &QComboBox::activated, this, [this](int index) {
            m_owner.updateThreshold(m_kind, m_id, [index](NumericThreshold& t) { t.op = kOperators[index]; });
        });
        controls->addWidget(m_operator);
        controls->addStretch();
        m_value = label(QString(), "thresholdValue", 12, ColorRole::sectionTitle, QFont::DemiBold);
        m_value->setAlignment(Qt::AlignCenter);
        m_value->setMinimumWidth(22);
        controls->addWidget(m_value);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        m_up = glyphButton(Glyph::chevronUp, ColorRole::stepperActive, {}, "thresholdUp", 12);
        m_down = glyphButton(Glyph::chevronDown, ColorRole::stepperActive, {}, "thresholdDown", 12);
        for (QToolButton* arrow : {m_up, m_down}) {
            // The section's button padding left the arrows no room to be drawn in.
            arrow->setStyleSheet(macBareButtonStyle(kArrowSize));
            arrow->setFixedSize(kArrowSize);
        }
        connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
        connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
        arrows->addWidget(m_up);
        arrows->addWidget(m_down);
        controls->addLayout(arrows);
        auto* remove = glyphButton(Glyph::removeCircle, ColorRole::removeAction,
                                   messages.removeThresholdTooltip(), "removeThreshold", 16);
        connect(remove, &QToolButton::clicked, this, [this] { m_owner.removeThreshold(m_kind, m_id); });
        controls->addWidget(remove);
        column->addLayout(controls);
        // Each keystroke commit replaces the threshold's label with the field's text.
        m_label = new IsolatedTextField(
            messages.thresholdLabelHint(), 1, std::nullopt, [this](const QString& text) {
                m_owner.updateThreshold(m_kind, m_id, [text](NumericThreshold& t) { t.label = text; });
            });
        m_label->setObjectName(QStringLiteral("thresholdLabelField"));
        column->addWidget(m_label);
    }

    const QString& id() const { return m_id; }
    ThresholdKind kind() const { return m_kind; }

    // Called on every redraw, whether the row is newly built or reused. It pushes the threshold's
    // operator, value and label into the controls and leaves the row's identity untouched.
    void fill(const NumericThreshold& threshold)
    {
        m_shownValue = threshold.value;
        // The cast uses the enum's value as the combo row; see kOperators.
        m_operator->setCurrentIndex(static_cast<int>(threshold.op));
        const QString shown = wholePart(threshold.value);
        m_value->setText(shown);
        // The number whole, never a cut run of its digits: the drop-down beside it gives way.
        m_value->setMinimumWidth(std::max(22, m_value->fontMetrics().horizontalAdvance(shown) + 2));
        // Down stays clickable but does nothing at 0 or below; it is drawn grey then.
        const bool canGoDown = threshold.value > 0;
        m_down->setIcon(
            glyphIcon(Glyph::chevronDown,
                      themeColor(canGoDown ? ColorRole::stepperActive : ColorRole::stepperDisabled), 12));
        m_down->setProperty("active", canGoDown);
        // The key is built from the threshold's id, so each row's field is tied to its own
        // threshold rather than to the widget that happens to show it.
        m_label->setValue(QStringLiteral("threshold_") + threshold.id, threshold.label);
    }

private:
    // delta is +1 for the up arrow and -1 for the down arrow. The arithmetic, including any floor
    // at zero, lives in InteractiveItemsEditor::stepThreshold.
    void step(int delta)
    {
        m_owner.updateThreshold(
            m_kind, m_id, [delta](NumericThreshold& t) { InteractiveItemsEditor::stepThreshold(t, delta); });
    }

    InteractivePanelSections& m_owner;
    ThresholdKind m_kind;
    QString m_id;
    double m_shownValue = 0;
    QLabel* m_title;
    QComboBox* m_operator;
    QLabel* m_value;
    QToolButton* m_up;
    QToolButton* m_down;
    IsolatedTextField* m_label;
};

// --- sections ---

InteractivePanelSections::InteractivePanelSections(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_findings(&collaborators.findings),
      m_dialogs(collaborators.dialogs), m_images(&collaborators.images),
      m_showNotice(std::move(collaborators.showNotice)), m_editor(m_panels, *m_findings)
{
    // Builds the three sections, then subscribes to the panels store. onPanelsChanged is called
    // once directly so the widgets show the store's state right away rather than waiting for its
    // next change.
    setObjectName(QStringLiteral("interactiveSections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    column->addWidget(buildSettingsSection());
    column->addWidget(buildListSection());
    column->addWidget(buildReviewSection());
    m_panels.watch(this, [this](const PanelsState&) { onPanelsChanged(); });
    onPanelsChanged();
}

InteractivePanelSections::~InteractivePanelSections()
{
    // Drops the application-wide filter that followHeadingEdit installs while a heading is being
    // renamed; removing a filter that was never installed has no effect in Qt.
    qApp->removeEventFilter(this);
}

FindingEditorDialog* InteractivePanelSections::findingDialog() const
{
    return m_dialog;
}

QWidget* InteractivePanelSections::buildSettingsSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_settingsBody = new QWidget;
    m_settingsBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_settingsBody->setObjectName(QStringLiteral("findingsSettingsBody"));
    auto* body = new QVBoxLayout(m_settingsBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    m_attribution =
        new IsolatedTextField(messages.descriptionOrAttributionHint(), 1, 80, [this](const QString& text) {
            change([&text](const InteractivePanelSpec& spec) {
                return spec.copyWith({.attributionText = Clearable<QString>(clearedWhenBlank(text))});
            });
        });
    m_attribution->setObjectName(QStringLiteral("attributionField"));
    body->addWidget(m_attribution);
    body->addWidget(new MacDivider);
    body->addWidget(label(messages.screeningThresholds(), "screeningThresholdsCaption", 11,
                          ColorRole::sectionSecondaryText, QFont::Bold));
    auto* rows = new QWidget;
    m_thresholdRows = new QVBoxLayout(rows);
    m_thresholdRows->setContentsMargins(0, 0, 0, 0);
    m_thresholdRows->setSpacing(8);
    body->addWidget(rows);

    auto* add = new QPushButton(glyphIcon(Glyph::plus, themeColor(ColorRole::sectionTitle), 14),
                                messages.actionAddScreeningThreshold());
    add->setObjectName(QStringLiteral("addScreeningThreshold"));
    add->setToolTip(messages.addScreeningThresholdTooltip());
    auto* menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("addThresholdMenu"));
    menu->addAction(messages.criticalItemsThreshold(), this,
                    [this] { addThreshold(ThresholdKind::critical); });
    menu->addAction(messages.totalScoreThreshold(), this, [this] { addThreshold(ThresholdKind::total); });
    add->setMenu(menu);
    body->addWidget(add);
    body->addWidget(new MacDivider);

    // One table row per checkbox. The pointer to a member lets the loop below create each box and
    // store it in its field, and changes turns the new checked state into the spec edit for that
    // one flag.
    struct Box
    {
        QCheckBox** box;
        QString text;
        const char* name;
        std::optional<QString> tooltip;
        std::function<InteractivePanelSpecChanges(bool)> changes;
    };
    const Box boxes[] = {
        {&m_visualSummary, messages.displayVisualSummary(), "displayVisualSummary", std::nullopt,
         [](bool on) {
             return InteractivePanelSpecChanges{.displayVisualSummary = on};
         }},
        {&m_hideValues, messages.hideValues(), "hideValues", std::nullopt,
         [](bool on) {
             return InteractivePanelSpecChanges{.hideValues = on};
         }},
        {&m_includeDescription, messages.includeDescriptionInReview(), "includeDescription",
         messages.includeDescriptionInReviewTooltip(),
         [](bool on) {
             return InteractivePanelSpecChanges{.includeDescription = on};
         }},
        {&m_includeRationale, messages.includeClinicalRationaleInReview(), "includeRationaleInReview",
         messages.includeClinicalRationaleInReviewTooltip(),
         [](bool on) {
             return InteractivePanelSpecChanges{.includeRationaleInReview = on};
         }},
    };
    for (const Box& b : boxes) {
        QCheckBox* box = checkboxRow(b.text, b.name, b.tooltip);
        *b.box = box;
        // changes is copied into the lambda because the boxes array is local and gone once this
        // method returns, while the connection lasts as long as the box.
        connect(box, &QCheckBox::toggled, this, [this, changes = b.changes](bool on) {
            change([&](const InteractivePanelSpec& spec) { return spec.copyWith(changes(on)); });
        });
        body->addWidget(box);
    }
    auto* section = new MacSection(messages.findingsSectionTitle(), {m_settingsBody},
                                   glyphIcon(Glyph::tune, themeColor(ColorRole::sectionTitle), 15));
    section->setObjectName(QStringLiteral("findingsSettingsSection"));
    return section;
}

QWidget* InteractivePanelSections::buildListSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_listBody = new QWidget;
    m_listBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_listBody->setObjectName(QStringLiteral("findingsListBody"));
    auto* body = new QVBoxLayout(m_listBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addStretch();
    auto* add = new QPushButton(glyphIcon(Glyph::plus, themeColor(ColorRole::sectionTitle), 14),
                                messages.actionAddGeneric());
    add->setObjectName(QStringLiteral("addItem"));
    add->setToolTip(messages.addItemTooltip());
    auto* menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("addItemMenu"));
    menu->addAction(messages.actionAddFinding(), this, [this] { addItem(AddItemType::finding); });
    menu->addAction(messages.actionAddSectionHeading(), this,
                    [this] { addItem(AddItemType::sectionHeading); });
    menu->addAction(messages.actionAddSectionBreak(), this, [this] { addItem(AddItemType::sectionBreak); });
    menu->addAction(messages.actionAddImage(), this, [this] { addItem(AddItemType::image); });
    add->setMenu(menu);
    header->addWidget(add);
    body->addLayout(header);
    // Shown instead of the list when the spec has no items; refreshItems switches between the two.
    m_noItems = label(messages.noFindingsItemsYet(), "noItems", 11, ColorRole::sectionSecondaryText);
    m_noItems->setWordWrap(true);
    body->addWidget(m_noItems);
    m_itemsModel = new InteractiveItemsModel(this);
    // The delegate receives itemHooks(), so every action taken inside a list row calls back into
    // this class's write methods.
    m_itemsDelegate = new InteractiveItemsDelegate(itemHooks(), this);
    m_itemList = new InteractiveItemsView;
    m_itemList->setModel(m_itemsModel, m_itemsDelegate);
    body->addWidget(m_itemList);
    auto* section = new MacSection(messages.findingsListSectionTitle(), {m_listBody},
                                   glyphIcon(Glyph::tune, themeColor(ColorRole::sectionTitle), 15));
    section->setObjectName(QStringLiteral("findingsListSection"));
    return section;
}

QWidget* InteractivePanelSections::buildReviewSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_reviewBody = new QWidget;
    m_reviewBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_reviewBody->setObjectName(QStringLiteral("reviewInsertBody"));
    auto* body = new QVBoxLayout(m_reviewBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    auto* explainer = label(messages.prefixSuffixExplainer(), "prefixSuffixExplainer", 11,
                            ColorRole::sectionSecondaryText, QFont::DemiBold);
    explainer->setWordWrap(true);
    body->addWidget(explainer);
    // Factory for one callback per text field. Given a pointer to a Clearable field of the changes
    // struct, it returns a callback that writes that field alone. For example, a suffix cleared to
    // "   " sets reviewSuffix to an empty Clearable and leaves reviewPrefix as it was.
    const auto commit = [this](Clearable<QString> InteractivePanelSpecChanges::*field) {
        return [this, field](const QString& text) {
            change([&](const InteractivePanelSpec& spec) {
                InteractivePanelSpecChanges changes;
                changes.*field = Clearable<QString>(clearedWhenBlank(text));
                return spec.copyWith(changes);
            });
        };
    };
    body->addWidget(new MacDivider);
    body->addWidget(label(messages.prefixLabel(), "prefixCaption", 11, ColorRole::sectionSecondaryText));
    m_prefix = new IsolatedTextField(messages.prefixHintExample(), 1, 70,
                                     commit(&InteractivePanelSpecChanges::reviewPrefix));
    m_prefix->setObjectName(QStringLiteral("prefixField"));
    body->addWidget(m_prefix);
    body->addWidget(new MacDivider);
    body->addWidget(label(messages.suffixLabel(), "suffixCaption", 11, ColorRole::sectionSecondaryText));
    m_suffix = new IsolatedTextField(messages.suffixHintExample(), 1, 70,
                                     commit(&InteractivePanelSpecChanges::reviewSuffix));
    m_suffix->setObjectName(QStringLiteral("suffixField"));
    body->addWidget(m_suffix);
    auto* section = new MacSection(messages.reviewAndInsert(), {m_reviewBody},
                                   glyphIcon(Glyph::tune, themeColor(ColorRole::sectionTitle), 15));
    section->setObjectName(QStringLiteral("reviewInsertSection"));
    return section;
}

// --- reading the store ---

std::optional<QString> InteractivePanelSections::selectedPanelId() const
{
    // The selection comes from the store, while the spec comes from the editor; onPanelsChanged
    // compares both with what was last shown.
    return m_panels.state().selectedPanelId;
}

std::optional<InteractivePanelSpec> InteractivePanelSections::currentSpec() const
{
    return m_editor.current();
}

// Redraws only on a real difference. The same panel id with both specs absent, or with
// isUnchangedCopyOf true, counts as unchanged and returns early, so store updates for other panels
// leave fields and focus alone.
void InteractivePanelSections::onPanelsChanged()
{
    const std::optional<QString> id = selectedPanelId();
    const std::optional<InteractivePanelSpec> spec = currentSpec();
    const bool same = id == m_shownPanelId && spec.has_value() == m_shownSpec.has_value() &&
                      (!spec || spec->isUnchangedCopyOf(*m_shownSpec));
    if (same) {
        return;
    }
    if (id != m_shownPanelId) {
        // A heading edit belongs to the panel it started in, so switching panels drops it rather
        // than reopening a field for an id the new panel doesn't have.
        m_editingHeadingId.reset();
    }
    m_shownPanelId = id;
    m_shownSpec = spec;
    refresh();
}

// Pushes the shown spec into every control. The item list needs only a spec, while settings and
// review also need a selected panel id.
void InteractivePanelSections::refresh()
{
    const bool hasSpec = m_shownSpec.has_value();
    m_settingsBody->setVisible(hasSpec && m_shownPanelId);
    m_listBody->setVisible(hasSpec);
    m_reviewBody->setVisible(hasSpec && m_shownPanelId);
    if (!hasSpec) {
        return;
    }
    const InteractivePanelSpec& spec = *m_shownSpec;
    const QString panelId = m_shownPanelId.value_or(QString());
    m_attribution->setValue(panelId + QStringLiteral("_attribution"),
                            spec.attributionText.value_or(QString()));
    m_prefix->setValue(panelId + QStringLiteral("_prefix"), spec.reviewPrefix.value_or(QString()));
    m_suffix->setValue(panelId + QStringLiteral("_suffix"), spec.reviewSuffix.value_or(QString()));
    const std::pair<QCheckBox*, bool> boxes[] = {
        {m_visualSummary, spec.displayVisualSummary},
        {m_hideValues, spec.hideValues},
        {m_includeDescription, spec.includeDescription},
        {m_includeRationale, spec.includeRationaleInReview},
    };
    for (const auto& [box, on] : boxes) {
        // Without the blocker, setChecked would emit toggled and write the same value back to the
        // store through change().
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    refreshThresholds();
    refreshItems();
}

// Rebuilds the thresholds as critical ones first, then total ones, in spec order. Existing rows
// are matched by id and kind and refilled in place, so a field being typed in keeps its widget and
// focus.
void InteractivePanelSections::refreshThresholds()
{
    QList<std::pair<ThresholdKind, const NumericThreshold*>> wanted;
    for (const NumericThreshold& t : m_shownSpec->criticalThresholds) {
        wanted.append({ThresholdKind::critical, &t});
    }
    for (const NumericThreshold& t : m_shownSpec->totalThresholds) {
        wanted.append({ThresholdKind::total, &t});
    }
    QMultiHash<QString, ThresholdRow*> old;
    // Inserting from last to first means QMultiHash, which yields the latest insertion first for a
    // key, hands out duplicate ids in their earlier order.
    for (qsizetype i = m_thresholdWidgets.size(); i-- > 0;) {
        old.insert(m_thresholdWidgets[i]->id(), m_thresholdWidgets[i]);
    }
    QList<ThresholdRow*> next;
    for (const auto& [kind, threshold] : wanted) {
        ThresholdRow* row = nullptr;
        for (auto it = old.find(threshold->id); it != old.end() && it.key() == threshold->id; ++it) {
            // Both kinds can hold a threshold with the same id, so the kind must match too. A
            // match is erased so it can't be given to a second threshold.
            if (it.value()->kind() == kind) {
                row = it.value();
                old.erase(it);
                break;
            }
        }
        if (!row) {
            row = new ThresholdRow(*this, kind, threshold->id);
        }
        row->fill(*threshold);
        next.append(row);
    }
    for (ThresholdRow* gone : std::as_const(old)) {
        m_thresholdRows->removeWidget(gone);
        gone->hide();
        // Its own remove button may be the one being clicked.
        gone->deleteLater();
    }
    arrange(m_thresholdRows, m_thresholdWidgets, next);
    m_thresholdWidgets = next;
}

// Hands the new items to the model, which may rebuild row widgets, so the heading editor is looked
// up again afterwards.
void InteractivePanelSections::refreshItems()
{
    const QList<PanelItem>& items = m_shownSpec->items;
    m_noItems->setVisible(items.isEmpty());
    m_itemList->setVisible(!items.isEmpty());
    m_itemsModel->setItems(items);
    followHeadingEdit();
}

// Finds the rename field of the heading in m_editingHeadingId, pins its row and focuses it. If
// there is no edit, the id is gone, or the item is no longer a heading, row stays -1, which unpins
// the view and clears m_headingEditor.
void InteractivePanelSections::followHeadingEdit()
{
    // The heading being renamed keeps its row, and its field, wherever the list is scrolled.
    int row = -1;
    if (m_editingHeadingId) {
        row = m_itemsModel->rowOf(*m_editingHeadingId);
        if (row >= 0 && !m_itemsModel->itemAt(row).as<SectionHeadingItem>()) {
            row = -1;
        }
    }
    m_itemList->setPinnedRow(row);
    QWidget* widget = row >= 0 ? m_itemList->rowWidget(row) : nullptr;
    m_headingEditor = widget ? widget->findChild<QLineEdit*>(QStringLiteral("headingEditor")) : nullptr;
    // A field that already has focus is left alone, so the user's typing and cursor aren't reset.
    // A freshly built field gets the in-progress text from m_headingText and the outside-click
    // filter.
    if (m_headingEditor && !m_headingEditor->hasFocus()) {
        m_headingEditor->setText(m_headingText);
        m_headingEditor->setFocus(Qt::OtherFocusReason);
        qApp->installEventFilter(this);
    }
}

// Binds each callback the delegate may invoke to this instance; the delegate itself holds no spec
// state.
InteractiveItemHooks InteractivePanelSections::itemHooks()
{
    InteractiveItemHooks hooks;
    hooks.setIncluded = [this](const QString& id, bool on) {
        change([&](const InteractivePanelSpec& spec) {
            return InteractiveItemsEditor::setIncluded(spec, id, on);
        });
    };
    hooks.editFinding = [this](const QString& id) {
        editFinding(id);
    };
    hooks.beginHeadingEdit = [this](const QString& id, const QString& title) {
        beginHeadingEdit(id, title);
    };
    hooks.commitHeadingEdit = [this](const QString& id, const QString& text) {
        commitHeadingEdit(id, text);
    };
    // Keeps the text typed so far, so followHeadingEdit can refill a field rebuilt in a new row
    // widget.
    hooks.headingEdited = [this](const QString& text) {
        m_headingText = text;
    };
    hooks.pickImage = [this](const QString& id) {
        pickImage(id);
    };
    hooks.deleteItem = [this](const QString& id) {
        deleteItem(id);
    };
    hooks.moveItem = [this](int from, int gap) {
        reorderItems(from, gap);
    };
    // False whenever no heading is being renamed, because an empty optional never equals an id.
    hooks.isEditingHeading = [this](const QString& id) {
        return m_editingHeadingId == id;
    };
    hooks.headingFilter = this;
    return hooks;
}

// --- writing ---

void InteractivePanelSections::change(const InteractiveItemsEditor::Edit& edit)
{
    // The single write path in this class: each control builds a function from the current spec to
    // a changed spec and hands it to the editor.
    m_editor.apply(edit);
}

void InteractivePanelSections::addThreshold(ThresholdKind kind)
{
    change([kind](const InteractivePanelSpec& spec) {
        return InteractiveItemsEditor::addThreshold(spec, kind);
    });
}

// edit runs on the threshold that matches both kind and id; the stepper, operator drop-down and
// label field all come through here.
void InteractivePanelSections::updateThreshold(ThresholdKind kind, const QString& id,
                                               const std::function<void(NumericThreshold&)>& edit)
{
    change([&](const InteractivePanelSpec& spec) {
        return InteractiveItemsEditor::updateThreshold(spec, kind, id, edit);
    });
}

void InteractivePanelSections::removeThreshold(ThresholdKind kind, const QString& id)
{
    change([&](const InteractivePanelSpec& spec) {
        return InteractiveItemsEditor::removeThreshold(spec, kind, id);
    });
}

void InteractivePanelSections::addItem(AddItemType type)
{
    // The id is made here, before the item exists, so a new heading can be marked as being edited
    // first.
    const QString id = newUuid();
    if (type == AddItemType::sectionHeading) {
        // Set before the write so the redraw the append causes finds the new heading, opens its
        // field empty and focuses it.
        m_editingHeadingId = id;
        m_headingText.clear();
    }
    const PanelItem item = InteractiveItemsEditor::newItem(type, id);
    change([&](const InteractivePanelSpec& spec) { return InteractiveItemsEditor::appendItem(spec, item); });
}

void InteractivePanelSections::reorderItems(int oldIndex, int newIndex)
{
    change([&](const InteractivePanelSpec& spec) {
        return InteractiveItemsEditor::moveItem(spec, oldIndex, newIndex);
    });
}

void InteractivePanelSections::deleteItem(const QString& id)
{
    change([&](const InteractivePanelSpec& spec) { return InteractiveItemsEditor::deleteItem(spec, id); });
}

// refillRows makes the view rebuild its rows so the heading's row shows a field; with no spec
// shown there are no rows to refill.
void InteractivePanelSections::beginHeadingEdit(const QString& id, const QString& title)
{
    m_editingHeadingId = id;
    m_headingText = title;
    if (m_shownSpec) {
        m_itemList->refillRows();
        followHeadingEdit();
    }
}

void InteractivePanelSections::commitHeadingEdit(const QString& id, const QString& text)
{
    // Ignores a commit for any heading other than the one in edit. This also covers a second
    // commit for the same edit, for example from both the outside click and the field, after the
    // first has reset the id.
    if (m_editingHeadingId != id) {
        return;
    }
    qApp->removeEventFilter(this);
    // The edit ends before the write, so the redraw it causes shows the title again.
    m_editingHeadingId.reset();
    change([&](const InteractivePanelSpec& spec) {
        return InteractiveItemsEditor::renameHeading(spec, id, text);
    });
    // With the edit id already reset, followHeadingEdit unpins the row and clears m_headingEditor.
    if (m_shownSpec) {
        m_itemList->refillRows();
        followHeadingEdit();
    }
}

// Active only while a heading is being renamed and its field exists. It ends the edit on a mouse
// press elsewhere in this window, or when Tab moves focus out of the field. Other focus losses,
// such as switching windows, keep the edit open.
bool InteractivePanelSections::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_editingHeadingId) {
        return QWidget::eventFilter(watched, event);
    }
    QLineEdit* editor = m_headingEditor;
    if (!editor) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A press outside the heading's field ends the edit with what the field holds.
        auto* target = qobject_cast<QWidget*>(watched);
        // Presses in other top-level windows, such as a dialog, don't end the edit.
        if (target && target != editor && !editor->isAncestorOf(target) && target->window() == window()) {
            commitHeadingEdit(*m_editingHeadingId, editor->text());
        }
    } else if (watched == editor && event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
        commitHeadingEdit(*m_editingHeadingId, editor->text());
    }
    // The base filter returns false, so each event still reaches its target; an outside click both
    // commits the rename and acts on what was clicked.
    return QWidget::eventFilter(watched, event);
}

// Returns the panel's stored path for an image the user picked. It returns nullopt on a cancelled
// dialog, an empty path, no selected panel, or a failed copy, which is also logged and reported
// through m_showNotice when set.
std::optional<QString> InteractivePanelSections::chooseImage(const QString& title)
{
    const std::optional<QString> panelId = selectedPanelId();
    const std::optional<QString> path = m_dialogs.openFile(title, kImageFileExtensions);
    if (!path || path->isEmpty() || !panelId) {
        return std::nullopt;
    }
    try {
        // The panel keeps its own copy, so it never points at a file elsewhere on the disk.
        return m_images->adoptImageFile(*panelId, *path);
    } catch (const std::exception& e) {
        qbWarning(lcUi) << "Error adding an image to the panel: " << readFailure("a panel image", e);
        if (m_showNotice) {
            m_showNotice({QString::fromUtf8(e.what()), NoticeKind::failure});
        }
        return std::nullopt;
    }
}

void InteractivePanelSections::pickImage(const QString& id)
{
    // Uses the same path as the finding editor's image picking, so item images are copied into the
    // panel as well.
    const std::optional<QString> path = chooseImage(QStringLiteral("Choose Image"));
    if (!path) {
        return;
    }
    change(
        [&](const InteractivePanelSpec& spec) { return InteractiveItemsEditor::setImage(spec, id, *path); });
}

// Opens the editor for one finding of the current spec. Requests are ignored while m_dialog is set
// or when no finding has this id.
void InteractivePanelSections::editFinding(const QString& id)
{
    if (m_dialog) {
        return;
    }
    const std::optional<InteractivePanelSpec> spec = currentSpec();
    if (!spec) {
        return;
    }
    std::optional<InteractiveFinding> finding;
    for (const InteractiveFinding& f : spec->findings()) {
        if (f.id == id) {
            finding = f;
            break;
        }
    }
    if (!finding) {
        return;
    }
    // chooseImage is passed in so images picked inside the dialog are copied into the panel as
    // well.
    m_dialog = new FindingEditorDialog(
        *finding, [this](const QString& title) { return chooseImage(title); }, window());
    FindingEditorDialog* dialog = m_dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The result replaces the finding in the spec as it stands when OK is pressed, not in the copy
    // taken when the dialog opened.
    connect(dialog, &QDialog::accepted, this, [this, dialog, id] {
        const InteractiveFinding result = dialog->result();
        change([&](const InteractivePanelSpec& current) {
            return InteractiveItemsEditor::replaceFinding(current, id, result);
        });
    });
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose deletes it after
    // it closes.
    dialog->open();
}

} // namespace qb
