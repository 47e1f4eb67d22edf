/*
 * Builds a form that edits one interactive finding and a dialog that hosts it. The form copies the
 * finding's choice and list data into member state, builds six cards of widgets, and wires every
 * widget signal to update that state and call emitChanged. emitChanged builds a fresh
 * InteractiveFinding through current(), which reads the text fields straight from their widgets
 * and everything else from the members, and hands it to the callback. List sections are torn down
 * and rebuilt from their member lists after each add or remove, and each row's handlers capture
 * the row's index. The dialog stores the last finding it was handed in m_latest.
 */
#include "ui/dialogs/finding_editor.h"

#include "l10n/generated/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/exact_text.h"
#include "ui/widgets/glyphs.h"
#include "utils/number_text.h"
#include "utils/uuid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

// The rows' remove and picture buttons draw their glyphs at the style's button icon size.
constexpr int kRowIconSize = 16;

// Builds the style sheet shared by single-line and multi-line fields. It reads the theme colours
// on each call, so each field takes the colours current when it is built.
QString fieldStyle()
{
    return QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px; padding: 2px 4px;")
        .arg(themeColor(ColorRole::surface).name(), themeColor(ColorRole::editorCardBorder).name());
}

// The object name lets the dialog look up a field with findChild, as it does with "testNameField".
// A field built without a parent gets one when it is added to a row's layout.
QLineEdit* lineField(const QString& text, const QString& hint, const char* name, QWidget* parent = nullptr)
{
    QLineEdit* field = newTextLine(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setFont(pixelFont(12));
    field->setStyleSheet(fieldStyle());
    return field;
}

// Tab moves focus out of the field instead of typing a tab character.
QPlainTextEdit* linesField(const QString& text, const char* name)
{
    auto* field = new QPlainTextEdit(text);
    field->setObjectName(QLatin1String(name));
    field->setTabChangesFocus(true);
    field->setFont(pixelFont(12));
    field->setStyleSheet(fieldStyle());
    // Limits the height to two to four lines plus 10 px. With a line spacing of 15 px, the field
    // is 40 to 70 px tall.
    const int line = QFontMetrics(pixelFont(12)).lineSpacing();
    field->setMinimumHeight(2 * line + 10);
    field->setMaximumHeight(4 * line + 10);
    return field;
}

// The current index is set after the items are added. Callers pass an index cast from an enum, so
// the order of the entries must match the order of that enum's values.
QComboBox* popupDropdown(const QStringList& entries, int current, const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setFont(pixelFont(12));
    box->addItems(entries);
    box->setCurrentIndex(current);
    return box;
}

// Plain text format keeps a localized or user string containing '<' from being read as rich text.
// The colour goes through the palette's WindowText role rather than a style sheet.
QLabel* smallCaption(const QString& text, const char* name = "caption")
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setFont(pixelFont(11));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColor(ColorRole::sectionSecondaryText));
    label->setPalette(palette);
    return label;
}

// Builds a flat button with a plus glyph in the accent colour, used to add a row to a list.
QPushButton* addButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(glyphIcon(Glyph::plus, themeColor(ColorRole::inspectorAccent), 14), text);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A caption at the left and its control at the right.
QWidget* inlineRow(const QString& caption, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* label = new QLabel(caption, row);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(12));
    layout->addWidget(label);
    // The stretch pushes the control to the right edge, away from its caption.
    layout->addStretch();
    layout->addWidget(control);
    return row;
}

// A small grey caption above its control.
QWidget* stackedRow(const QString& caption, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);
    layout->addWidget(smallCaption(caption));
    layout->addWidget(control);
    return row;
}

// Wraps a bare layout in a widget so it can be passed as a card row or footer. The margins match
// those of inlineRow and stackedRow.
QWidget* padded(QLayout* inner)
{
    auto* box = new QWidget;
    inner->setContentsMargins(12, 6, 12, 6);
    box->setLayout(inner);
    return box;
}

// Builds a 1 px rule whose side margins inset it 12 px from the card's edges.
QFrame* cardDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 12px;")
                            .arg(themeColor(ColorRole::editorCardBorder).name()));
    return line;
}

// A bold title above a light grey box of rows with dividers between them, and an optional footer.
QWidget* sectionCard(const QString& title, const QList<QWidget*>& rows, QWidget* footer = nullptr,
                     const char* name = "card")
{
    // The heading sits outside the rounded box, and the rows and footer sit inside it.
    auto* card = new QWidget;
    card->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(title, card);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setFont(pixelFont(13, QFont::Bold));
    column->addWidget(heading);
    auto* box = new QFrame(card);
    box->setObjectName(QStringLiteral("cardBox"));
    box->setStyleSheet(
        QStringLiteral("#cardBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(themeColor(ColorRole::editorCardBox).name(),
                 themeColor(ColorRole::editorCardBorder).name()));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 4, 0, 4);
    inner->setSpacing(0);
    // Dividers go only between rows. Three rows get two dividers, and a footer adds one more only
    // when there is at least one row above it.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            inner->addWidget(cardDivider());
        }
        inner->addWidget(rows[i]);
    }
    if (footer) {
        if (!rows.isEmpty()) {
            inner->addWidget(cardDivider());
        }
        inner->addWidget(footer);
    }
    column->addWidget(box);
    return card;
}

// Removes the rows of a list; the widgets go once the event that removed them has been handled,
// so a delete button may remove its own row.
void clearRows(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding makes the row vanish at once, even though deleteLater keeps the widget alive
            // until control returns to the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // This frees only the layout item. The widget's own deletion was scheduled above.
        delete item;
    }
}

// Lays out the parts left to right. Each part's stretch factor sets its share of the spare width:
// stretches 3, 1 and 0 give the first part three times the second's share and the third none.
QWidget* listRow(const QList<std::pair<QWidget*, int>>& parts)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(6);
    for (const auto& [widget, stretch] : parts) {
        layout->addWidget(widget, stretch);
    }
    return row;
}

// Formats a whole number for display in a weight or attempts field.
QString wholeText(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Surrounding whitespace is ignored, so " 12 " reads as 12. Empty text, a decimal such as "1.5",
// or a value too large for qint64 gives no value.
std::optional<qint64> FindingEditorForm::readWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> FindingEditorForm::readDecimalNumber(const QString& text)
{
    // NaN and infinity have no JSON form: a file holding one would lose the whole panel.
    return parseFiniteNumber(text);
}

// Formats threshold values for their text fields. The result is what the user sees and edits.
QString FindingEditorForm::writeDecimal(double value)
{
    return shortestNumberText(value);
}

FindingEditorForm::FindingEditorForm(const InteractiveFinding& finding,
                                     std::function<void(const InteractiveFinding&)> onChanged,
                                     ChooseImage chooseImage, QWidget* parent)
    : QWidget(parent), m_finding(finding), m_onChanged(std::move(onChanged)),
      m_chooseImage(std::move(chooseImage))
{
    setObjectName(QStringLiteral("findingEditorForm"));
    // The switch states, implications and list data are copied into members because handlers
    // change them in place. The test name, description, category and rationale are read back from
    // their widgets in current().
    m_isCritical = finding.isCritical;
    m_reverseScore = finding.reverseScore;
    m_implications = finding.implications;
    // The default of 3 is kept for findings whose input is not graded, so switching the kind to
    // graded shows 3. Input of any other type leaves m_inputKind at its member default.
    m_maxAttemptsText = QStringLiteral("3");
    if (const auto* graded = finding.input.as<GradedBySideInput>()) {
        m_inputKind = InputKind::gradedBySide;
        m_maxAttemptsText = wholeText(graded->maxAttempts);
        m_failureTypes = graded->failureTypes;
    } else if (const auto* yesNo = finding.input.as<YesNoInput>()) {
        m_inputKind = InputKind::yesNo;
        m_failingAnswer = yesNo->failingAnswer;
    } else if (const auto* numeric = finding.input.as<NumericInput>()) {
        m_inputKind = InputKind::numeric;
        m_thresholds = numeric->thresholds;
    }
    // The optional response list is flattened into an ordered list of rows. This lets keys be
    // edited freely, even into duplicates, until current() merges them.
    if (finding.gradedResponses) {
        for (const auto& [key, info] : *finding.gradedResponses) {
            m_gradedResponseRows.append({key, info});
        }
    }
    m_imageSize = finding.imageSize;
    m_imageAspectRatio = finding.imageAspectRatio;

    // The cards are added in a fixed top-to-bottom order. Each build function creates the widgets
    // and members that the later handlers use.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(16);
    column->addWidget(buildTestCard());
    column->addWidget(buildInputCard());
    column->addWidget(buildCategoriesCard());
    column->addWidget(buildGradedCard());
    column->addWidget(buildRationaleCard());
    column->addWidget(buildDisplayCard());
    column->addStretch();
}

QWidget* FindingEditorForm::buildTestCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // The name field has no member copy: current() reads its text on each call.
    m_testName = lineField(m_finding.testName, {}, "testNameField");
    m_testName->setFixedWidth(260);
    m_testName->setAlignment(Qt::AlignRight);
    m_description = linesField(m_finding.findingDescription, "descriptionField");
    m_category = lineField(m_finding.category.value_or(QString()), messages.tallyCategoryHintExample(),
                           "categoryField");
    m_category->setFixedWidth(160);
    m_category->setAlignment(Qt::AlignRight);
    m_critical = new QCheckBox;
    m_critical->setObjectName(QStringLiteral("criticalSwitch"));
    makeSwitch(m_critical);
    m_critical->setChecked(m_isCritical);
    m_reverse = new QCheckBox;
    m_reverse->setObjectName(QStringLiteral("reverseScoreSwitch"));
    makeSwitch(m_reverse);
    m_reverse->setChecked(m_reverseScore);

    // Text fields report on every change of their text or cursor.
    for (QLineEdit* field : {m_testName, m_category}) {
        connect(field, &QLineEdit::textChanged, this, [this] { emitChanged(); });
        connect(field, &QLineEdit::cursorPositionChanged, this, [this] { emitChanged(); });
    }
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { emitChanged(); });
    connect(m_description, &QPlainTextEdit::cursorPositionChanged, this, [this] { emitChanged(); });
    // The switches mirror their state into members, and current() reads the members rather than
    // the widgets.
    connect(m_critical, &QCheckBox::toggled, this, [this](bool on) {
        m_isCritical = on;
        emitChanged();
    });
    connect(m_reverse, &QCheckBox::toggled, this, [this](bool on) {
        m_reverseScore = on;
        emitChanged();
    });
    return sectionCard(messages.testSectionTitle(),
                       {inlineRow(messages.testNameLabel(), m_testName),
                        stackedRow(messages.descriptionLabel(), m_description),
                        inlineRow(messages.tallyCategoryLabel(), m_category),
                        inlineRow(messages.criticalItemLabel(), m_critical),
                        inlineRow(messages.reverseScoreLabel(), m_reverse)},
                       nullptr, "testCard");
}

QWidget* FindingEditorForm::buildInputCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // The option order must follow InputKind's order, because the index and the kind are cast into
    // each other here and in the handler below.
    m_kindBox = popupDropdown({messages.sideSelectOption(), messages.gradedBySideOption(),
                               messages.yesNoQuestionOption(), messages.numericOption()},
                              static_cast<int>(m_inputKind), "inputTypeBox");
    // activated fires only on user choice. Returning early on the same kind avoids a rebuild that
    // would recreate every row and drop focus.
    connect(m_kindBox, &QComboBox::activated, this, [this](int index) {
        if (static_cast<InputKind>(index) == m_inputKind) {
            return;
        }
        m_inputKind = static_cast<InputKind>(index);
        rebuildInputRows();
        emitChanged();
    });
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("inputRows"));
    m_inputRows = new QVBoxLayout(rows);
    m_inputRows->setContentsMargins(0, 0, 0, 0);
    m_inputRows->setSpacing(0);
    // Fills the kind-specific rows before the card is built, so they appear under the type row as
    // the card's footer.
    rebuildInputRows();
    return sectionCard(messages.inputTypeSectionTitle(), {inlineRow(messages.typeLabel(), m_kindBox)}, rows,
                       "inputCard");
}

// NOLINTNEXTLINE(readability-function-size)
void FindingEditorForm::rebuildInputRows()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Everything kind-specific is rebuilt from the members, so no edit can be lost as long as
    // every handler writes to a member before any rebuild.
    clearRows(m_inputRows);
    // The old attempts field is scheduled for deletion by clearRows. Clearing the pointer keeps it
    // from being used after that, and it stays null for every kind but graded.
    m_maxAttempts = nullptr;
    switch (m_inputKind) {
    case InputKind::sideSelect:
        break;
    case InputKind::gradedBySide: {
        m_maxAttempts = lineField(m_maxAttemptsText, {}, "maxAttemptsField");
        m_maxAttempts->setFixedWidth(70);
        m_maxAttempts->setAlignment(Qt::AlignRight);
        m_maxAttempts->setInputMethodHints(Qt::ImhDigitsOnly);
        // The raw text is kept, not a parsed number, so switching to another kind and back
        // restores exactly what was typed. current() falls back to 1 when the text is not a whole
        // number, for example when it is blank.
        connect(m_maxAttempts, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_maxAttemptsText = text;
            emitChanged();
        });
        connect(m_maxAttempts, &QLineEdit::cursorPositionChanged, this, [this] { emitChanged(); });
        m_inputRows->addWidget(inlineRow(messages.maxAttemptsLabel(), m_maxAttempts));
        auto* add = addButton(messages.actionAddGeneric(), "addFailureType");
        // A new failure type gets a fresh id, an empty label and weight 1. The rows are rebuilt so
        // the new entry appears with its own handlers.
        connect(add, &QPushButton::clicked, this, [this] {
            QList<GradedFailureType> next = m_failureTypes;
            next.append({newUuid(), QString(), 1});
            m_failureTypes = next;
            rebuildInputRows();
            emitChanged();
        });
        m_inputRows->addWidget(listRow({{smallCaption(messages.failureTypesLabel()), 1}, {add, 0}}));
        // Each row's handlers capture its index i. A removal rebuilds every row, so the remaining
        // handlers are recreated with renumbered indices.
        for (int i = 0; i < m_failureTypes.size(); ++i) {
            const GradedFailureType& type = m_failureTypes[i];
            auto* label = lineField(type.label, messages.labelHint(), "failureTypeLabel");
            auto* weight = lineField(wholeText(type.weight), messages.weightHint(), "failureTypeWeight");
            weight->setInputMethodHints(Qt::ImhDigitsOnly);
            auto* remove =
                glyphButton(Glyph::bin, ColorRole::destructiveAction, messages.removeFailureTypeTooltip(),
                            "removeFailureType", kRowIconSize);
            // A label edit updates the list without rebuilding, so the field keeps focus and its
            // cursor while the user types.
            connect(label, &QLineEdit::textChanged, this, [this, i](const QString& text) {
                QList<GradedFailureType> next = m_failureTypes;
                next[i] = {next[i].id, text, next[i].weight};
                m_failureTypes = next;
                emitChanged();
            });
            // Text that is not a whole number is ignored, so the list keeps the last valid weight.
            // Clearing the field to retype it leaves the old weight in place until digits are
            // entered.
            connect(weight, &QLineEdit::textChanged, this, [this, i](const QString& text) {
                const std::optional<qint64> value = readWholeNumber(text);
                if (!value) {
                    return;
                }
                QList<GradedFailureType> next = m_failureTypes;
                next[i] = {next[i].id, next[i].label, *value};
                m_failureTypes = next;
                emitChanged();
            });
            connect(remove, &QToolButton::clicked, this, [this, i] {
                QList<GradedFailureType> next = m_failureTypes;
                next.removeAt(i);
                m_failureTypes = next;
                rebuildInputRows();
                emitChanged();
            });
            m_inputRows->addWidget(listRow({{label, 3}, {weight, 1}, {remove, 0}}));
        }
        break;
    }
    case InputKind::yesNo: {
        // Maps the optional failing answer to the dropdown index: true shows "yes" at 0, false
        // shows "no" at 1, and no value shows "either" at 2.
        const int current = !m_failingAnswer ? 2 : (*m_failingAnswer ? 0 : 1);
        auto* box = popupDropdown({messages.answerYes(), messages.answerNo(), messages.eitherOption()},
                                  current, "flagsWhenBox");
        connect(box, &QComboBox::activated, this, [this](int index) {
            // The reverse of the mapping above: index 2 stores no answer, and 0 or 1 store true or
            // false.
            m_failingAnswer = index == 2 ? std::nullopt : std::optional<bool>(index == 0);
            emitChanged();
        });
        m_inputRows->addWidget(inlineRow(messages.flagsWhenLabel(), box));
        break;
    }
    case InputKind::numeric: {
        auto* add = addButton(messages.actionAddGeneric(), "addThreshold");
        // A new threshold starts as "greater than or equal to 0" with no label.
        connect(add, &QPushButton::clicked, this, [this] {
            QList<NumericThreshold> next = m_thresholds;
            next.append(NumericThreshold(NumericOperator::greaterThanOrEqual, 0));
            m_thresholds = next;
            rebuildInputRows();
            emitChanged();
        });
        m_inputRows->addWidget(listRow({{smallCaption(messages.thresholdsLabel()), 1}, {add, 0}}));
        // The symbols are listed in a fixed order that the operator dropdown's index is cast
        // against, so this order must match NumericOperator's values.
        QStringList symbols;
        for (const auto op : {NumericOperator::equalTo, NumericOperator::notEqualTo,
                              NumericOperator::lessThan, NumericOperator::lessThanOrEqual,
                              NumericOperator::greaterThan, NumericOperator::greaterThanOrEqual}) {
            symbols.append(NumericOperator::symbol(op));
        }
        for (int i = 0; i < m_thresholds.size(); ++i) {
            const NumericThreshold& threshold = m_thresholds[i];
            auto* op = popupDropdown(symbols, static_cast<int>(threshold.op), "thresholdOperator");
            auto* value = lineField(writeDecimal(threshold.value), messages.valueHint(), "thresholdValue");
            value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            auto* label = lineField(threshold.label, messages.labelHint(), "thresholdLabel");
            auto* remove = glyphButton(Glyph::bin, ColorRole::destructiveAction,
                                       messages.removeThresholdTooltip(), "removeThreshold", kRowIconSize);
            // Copies the list, applies one change to the threshold at index i, stores the list and
            // reports it. The rows are not rebuilt, so the edited field keeps focus.
            const auto replace = [this, i](const std::function<void(NumericThreshold&)>& change) {
                QList<NumericThreshold> next = m_thresholds;
                change(next[i]);
                m_thresholds = next;
                emitChanged();
            };
            connect(op, &QComboBox::activated, this, [replace](int index) {
                replace([index](NumericThreshold& t) { t.op = static_cast<NumericOperator::Value>(index); });
            });
            // Text that does not parse as a finite number, including blank text, leaves the stored
            // value unchanged.
            connect(value, &QLineEdit::textChanged, this, [replace](const QString& text) {
                if (const std::optional<double> number = readDecimalNumber(text)) {
                    replace([number](NumericThreshold& t) { t.value = *number; });
                }
            });
            connect(label, &QLineEdit::textChanged, this, [replace](const QString& text) {
                replace([text](NumericThreshold& t) { t.label = text; });
            });
            connect(remove, &QToolButton::clicked, this, [this, i] {
                QList<NumericThreshold> next = m_thresholds;
                next.removeAt(i);
                m_thresholds = next;
                rebuildInputRows();
                emitChanged();
            });
            m_inputRows->addWidget(listRow({{op, 2}, {value, 2}, {label, 2}, {remove, 0}}));
        }
        break;
    }
    }
}

QWidget* FindingEditorForm::buildCategoriesCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("implicationRows"));
    m_implicationRows = new QVBoxLayout(rows);
    m_implicationRows->setContentsMargins(0, 0, 0, 0);
    m_implicationRows->setSpacing(0);
    rebuildImplicationRows();
    // The add button sits in the card's footer, outside the rebuilt rows, so it survives every
    // rebuild.
    auto* add = new QPushButton(messages.actionAddCategory());
    add->setObjectName(QStringLiteral("addCategory"));
    connect(add, &QPushButton::clicked, this, [this] {
        QList<InteractiveImplication> next = m_implications;
        // A new implication starts with an empty category, the same-side rule and weight 1.
        next.append({QString(), InteractiveSideRule::sameSide, 1});
        m_implications = next;
        rebuildImplicationRows();
        emitChanged();
    });
    auto* footer = new QHBoxLayout;
    footer->addWidget(add);
    footer->addStretch();
    return sectionCard(messages.categoriesAndSideSectionTitle(), {rows}, padded(footer), "categoriesCard");
}

void FindingEditorForm::rebuildImplicationRows()
{
    const AppLocalizations& messages = AppLocalizations::of();
    clearRows(m_implicationRows);
    // With no implications, a single hint row takes the list's place. It is cleared like any row
    // on the next rebuild.
    if (m_implications.isEmpty()) {
        auto* hint = new QHBoxLayout;
        hint->addWidget(smallCaption(messages.noCategoriesAddedHint(), "noCategoriesHint"));
        m_implicationRows->addWidget(padded(hint));
        return;
    }
    for (int i = 0; i < m_implications.size(); ++i) {
        const InteractiveImplication& implication = m_implications[i];
        auto* category = lineField(implication.category, messages.categoryHint(), "implicationCategory");
        // The two options must follow InteractiveSideRule's order, because the index is cast to
        // the rule in the handler below.
        auto* rule = popupDropdown({messages.sameSideOption(), messages.oppositeSideOption()},
                                   static_cast<int>(implication.rule), "implicationRule");
        auto* weight = lineField(wholeText(implication.weight), messages.weightHint(), "implicationWeight");
        weight->setInputMethodHints(Qt::ImhDigitsOnly);
        auto* remove = glyphButton(Glyph::bin, ColorRole::destructiveAction,
                                   messages.removeImplicationTooltip(), "removeImplication", kRowIconSize);
        const auto replace = [this, i](const std::function<void(InteractiveImplication&)>& change) {
            QList<InteractiveImplication> next = m_implications;
            change(next[i]);
            m_implications = next;
            emitChanged();
        };
        connect(category, &QLineEdit::textChanged, this, [replace](const QString& text) {
            replace([text](InteractiveImplication& c) { c.category = text; });
        });
        connect(rule, &QComboBox::activated, this, [replace](int index) {
            replace([index](InteractiveImplication& c) {
                c.rule = static_cast<InteractiveSideRule::Value>(index);
            });
        });
        // As with the other weights, text that is not a whole number keeps the last valid weight.
        connect(weight, &QLineEdit::textChanged, this, [replace](const QString& text) {
            if (const std::optional<qint64> value = readWholeNumber(text)) {
                replace([value](InteractiveImplication& c) { c.weight = *value; });
            }
        });
        connect(remove, &QToolButton::clicked, this, [this, i] {
            QList<InteractiveImplication> next = m_implications;
            next.removeAt(i);
            m_implications = next;
            rebuildImplicationRows();
            emitChanged();
        });
        m_implicationRows->addWidget(listRow({{category, 3}, {rule, 2}, {weight, 1}, {remove, 0}}));
    }
}

QWidget* FindingEditorForm::buildGradedCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("gradedRows"));
    m_gradedRows = new QVBoxLayout(rows);
    m_gradedRows->setContentsMargins(0, 0, 0, 0);
    m_gradedRows->setSpacing(0);
    rebuildGradedRows();
    auto* add = addButton(messages.actionAddGradeResponse(), "addGradeResponse");
    connect(add, &QPushButton::clicked, this, [this] {
        QList<GradedRow> next = m_gradedResponseRows;
        // A new response starts with an empty key and default info. Several empty keys can coexist
        // as rows until current() merges them.
        next.append({QString(), GradedResponseInfo{}});
        m_gradedResponseRows = next;
        rebuildGradedRows();
        emitChanged();
    });
    auto* footer = new QHBoxLayout;
    footer->addWidget(add);
    footer->addStretch();
    auto* hint = new QHBoxLayout;
    // The hint sits above the rebuilt rows as the card's first row, so it is not cleared by
    // rebuildGradedRows.
    hint->addWidget(smallCaption(messages.addImageOrTextToGradeHint()));
    return sectionCard(messages.gradedResponsesSectionTitle(), {padded(hint), rows}, padded(footer),
                       "gradedCard");
}

void FindingEditorForm::rebuildGradedRows()
{
    const AppLocalizations& messages = AppLocalizations::of();
    clearRows(m_gradedRows);
    for (int i = 0; i < m_gradedResponseRows.size(); ++i) {
        const GradedRow& row = m_gradedResponseRows[i];
        QLineEdit* key = newTextLine(row.key);
        key->setObjectName(QStringLiteral("gradeKey"));
        // The key field is a narrow, centred box with its own background, set apart from the
        // description field.
        key->setFixedWidth(44);
        key->setAlignment(Qt::AlignCenter);
        key->setFont(pixelFont(12, QFont::DemiBold));
        key->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 6px; padding: 2px;")
                               .arg(themeColor(ColorRole::gradeKeyBox).name()));
        // The picture glyph uses the accent colour when the response has an image path, so rows
        // with a picture stand out.
        const bool hasImage = !row.info.imagePath.isEmpty();
        auto* image =
            glyphButton(Glyph::photo, hasImage ? ColorRole::inspectorAccent : ColorRole::sectionSecondaryText,
                        {}, "gradeImage", kRowIconSize);
        image->setProperty("hasImage", hasImage);
        auto* description = lineField(row.info.description.value_or(QString()), messages.descriptionLabel(),
                                      "gradeDescription");
        auto* remove =
            glyphButton(Glyph::bin, ColorRole::destructiveAction, messages.removeGradeResponseTooltip(),
                        "removeGradeResponse", kRowIconSize);
        // Editing a key does not rebuild the rows, so duplicate keys can exist here. current()
        // resolves them.
        connect(key, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // The embedded picture stays with the response while only its score changes.
            QList<GradedRow> next = m_gradedResponseRows;
            next[i].key = text;
            m_gradedResponseRows = next;
            emitChanged();
        });
        // Surrounding whitespace is trimmed, and a blank description is stored as none. The image
        // path is kept, and the info's third member is reset to none on each edit.
        connect(description, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            QList<GradedRow> next = m_gradedResponseRows;
            const QString trimmed = text.trimmed();
            next[i].info = GradedResponseInfo{
                next[i].info.imagePath, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
                std::nullopt};
            m_gradedResponseRows = next;
            emitChanged();
        });
        connect(image, &QToolButton::clicked, this, [this, i] {
            // Without a chooser, the picture button does nothing.
            if (!m_chooseImage) {
                return;
            }
            const std::optional<QString> path = m_chooseImage(QStringLiteral("Choose Grade Image"));
            // A cancelled or empty choice leaves the row as it is. The bounds check guards against
            // the list having shrunk while the chooser was open.
            if (!path || path->isEmpty() || i >= m_gradedResponseRows.size()) {
                return;
            }
            QList<GradedRow> next = m_gradedResponseRows;
            next[i].info = GradedResponseInfo{*path, next[i].info.description, std::nullopt};
            m_gradedResponseRows = next;
            // The rows are rebuilt so the picture glyph takes the accent colour for the newly set
            // image.
            rebuildGradedRows();
            emitChanged();
        });
        connect(remove, &QToolButton::clicked, this, [this, i] {
            QList<GradedRow> next = m_gradedResponseRows;
            next.removeAt(i);
            m_gradedResponseRows = next;
            rebuildGradedRows();
            emitChanged();
        });
        m_gradedRows->addWidget(listRow({{key, 0}, {image, 0}, {description, 1}, {remove, 0}}));
    }
}

QWidget* FindingEditorForm::buildRationaleCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // The rationale is read back from the widget in current(), so these handlers only report the
    // change.
    m_rationale = linesField(m_finding.clinicalRationale.value_or(QString()), "rationaleField");
    connect(m_rationale, &QPlainTextEdit::textChanged, this, [this] { emitChanged(); });
    connect(m_rationale, &QPlainTextEdit::cursorPositionChanged, this, [this] { emitChanged(); });
    auto* row = new QVBoxLayout;
    row->addWidget(m_rationale);
    return sectionCard(messages.clinicalRationaleSectionTitle(), {padded(row)}, nullptr, "rationaleCard");
}

QWidget* FindingEditorForm::buildDisplayCard()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Index 0 of each dropdown is the panel default, which stores no value. The enum values follow
    // it, so value v appears at index v + 1.
    QStringList sizes{messages.panelDefaultOption()};
    for (const auto size :
         {InteractiveImageSize::small, InteractiveImageSize::medium, InteractiveImageSize::large}) {
        sizes.append(InteractiveImageSize::name(size));
    }
    QStringList ratios{messages.panelDefaultOption()};
    for (const auto ratio :
         {ImageAspectRatio::square, ImageAspectRatio::portrait, ImageAspectRatio::landscape}) {
        ratios.append(ImageAspectRatio::name(ratio));
    }
    auto* sizeBox =
        popupDropdown(sizes, m_imageSize ? static_cast<int>(*m_imageSize) + 1 : 0, "imageSizeBox");
    auto* ratioBox = popupDropdown(ratios, m_imageAspectRatio ? static_cast<int>(*m_imageAspectRatio) + 1 : 0,
                                   "imageAspectRatioBox");
    connect(sizeBox, &QComboBox::activated, this, [this](int index) {
        // Undoes the shift of one: index 0 stores none, and index n stores the enum value n - 1.
        m_imageSize = index == 0 ? std::nullopt
                                 : std::optional<InteractiveImageSize::Value>(
                                       static_cast<InteractiveImageSize::Value>(index - 1));
        emitChanged();
    });
    connect(ratioBox, &QComboBox::activated, this, [this](int index) {
        m_imageAspectRatio =
            index == 0
                ? std::nullopt
                : std::optional<ImageAspectRatio::Value>(static_cast<ImageAspectRatio::Value>(index - 1));
        emitChanged();
    });
    return sectionCard(messages.displaySectionTitle(),
                       {inlineRow(messages.imageSizeLabel(), sizeBox),
                        inlineRow(messages.imageAspectRatioLabel(), ratioBox)},
                       nullptr, "displayCard");
}

InteractiveFinding FindingEditorForm::current() const
{
    InteractiveFinding f;
    // The id and includeInOutput are not editable here and are carried over from the finding the
    // form was built with.
    f.id = m_finding.id;
    // The test name is taken as typed, while the category further down is trimmed and stored as
    // none when blank.
    f.testName = m_testName->text();
    f.findingDescription = exactText(*m_description, m_finding.findingDescription);
    f.implications = m_implications;
    switch (m_inputKind) {
    case InputKind::sideSelect:
        f.input = SideSelectInput{};
        break;
    case InputKind::gradedBySide:
        // Blank or non-numeric attempts text becomes 1 attempt.
        f.input = GradedBySideInput{readWholeNumber(m_maxAttemptsText).value_or(1), m_failureTypes};
        break;
    case InputKind::yesNo:
        f.input = YesNoInput{m_failingAnswer};
        break;
    case InputKind::numeric:
        f.input = NumericInput{m_thresholds};
        break;
    }
    f.isCritical = m_isCritical;
    // Blank stores none; else the text exactly as it stands.
    const QString rationale = exactText(*m_rationale, m_finding.clinicalRationale.value_or(QString()));
    f.clinicalRationale = rationale.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(rationale);
    // With no rows, gradedResponses is left unset rather than set to an empty list.
    if (!m_gradedResponseRows.isEmpty()) {
        // A later row with a key already given takes the earlier row's place.
        QList<std::pair<QString, GradedResponseInfo>> responses;
        // With rows keyed A, B, A, the result holds A then B, and A carries the third row's info
        // while keeping the first row's position.
        for (const GradedRow& row : m_gradedResponseRows) {
            const auto same = std::find_if(responses.begin(), responses.end(),
                                           [&](const auto& entry) { return entry.first == row.key; });
            if (same != responses.end()) {
                same->second = row.info;
            } else {
                responses.append({row.key, row.info});
            }
        }
        f.gradedResponses = std::move(responses);
    }
    f.imageSize = m_imageSize;
    f.imageAspectRatio = m_imageAspectRatio;
    f.includeInOutput = m_finding.includeInOutput;
    f.reverseScore = m_reverseScore;
    const QString category = m_category->text().trimmed();
    f.category = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
    return f;
}

// This runs on every keystroke and cursor move and builds the whole finding each time. The
// callback always receives a complete finding, never a partial change.
void FindingEditorForm::emitChanged()
{
    if (m_onChanged) {
        m_onChanged(current());
    }
}

FindingEditorDialog::FindingEditorDialog(const InteractiveFinding& finding, ChooseImage chooseImage,
                                         QWidget* parent)
    : QDialog(parent), m_latest(finding)
{
    const AppLocalizations& messages = AppLocalizations::of();
    setObjectName(QStringLiteral("editFindingDialog"));
    setWindowTitle(messages.editFindingTitle());
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(messages.editFindingTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(15, QFont::DemiBold));
    column->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("findingEditorScroll"));
    // The scroll area has a fixed size, and the form is resized to fill its width with horizontal
    // scrolling turned off, so long rows wrap or shrink instead of scrolling sideways.
    scroll->setFixedSize(580, 560);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form reports every change to the dialog, which keeps only the newest finding. The form
    // is parented to the scroll area and then handed to it as its content.
    m_form = new FindingEditorForm(
        finding, [this](const InteractiveFinding& next) { m_latest = next; }, std::move(chooseImage), scroll);
    scroll->setWidget(m_form);
    column->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(messages.actionCancel(), this);
    cancel->setObjectName(QStringLiteral("cancelFindingButton"));
    // Cancel is kept from becoming the default button, so Enter always triggers Save.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QPushButton(messages.actionSave(), this);
    save->setObjectName(QStringLiteral("saveFindingButton"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // The name is what a new finding needs first.
    if (auto* name = m_form->findChild<QLineEdit*>(QStringLiteral("testNameField"))) {
        name->setFocus();
    }
}

} // namespace qb
