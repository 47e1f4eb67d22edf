/*
 * Builds and drives the inspector's editor for one button's label and output. A Text | Image
 * switch sits over either a label field or a picture picker, and a list of four output kinds sits
 * beside a stack holding one editor page per kind. Every control reads from record(), a snapshot
 * of the edited button looked up by id in the store's working buttons. Every edit goes through
 * write(), which hands a copy-with change to the store, and the store subscription calls refresh()
 * to repaint all controls from the new snapshot. setButton() is the entry point from outside: a
 * new id rebuilds the two text fields and resets the local view choices (label mode and chosen
 * kind) from the stored data before refreshing.
 */
#include "ui/screens/button_text_fields.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/image_cache.h"
#include "stores/panels_store.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/exact_text.h"
#include "ui/widgets/fade.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/isolated_text_field.h"
#include "ui/widgets/variables_picker_view.h"
#include "variables_system/variables_system.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace qb {

namespace {

// Plain text format, so a caption with markup characters is shown as written; the object name lets
// the caption be found by name.
QLabel* sectionCaption(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setFont(pixelFont(12, QFont::Medium));
    return label;
}

// A picture cropped to fill a square with rounded corners; empty when the file cannot be read.
QPixmap thumbnail(ImageCache& images, const QString& path, int size)
{
    // Asks the cache for twice the thumbnail's side before the smooth downscale below. A null
    // image yields an empty pixmap, which refresh() shows as no picture.
    QPixmap source = QPixmap::fromImage(images.load(path, QSize(size, size) * 2));
    if (source.isNull()) {
        return {};
    }
    // KeepAspectRatioByExpanding makes the shorter side equal size, so the longer side overflows
    // and the centred draw below crops it. For example, a 200×100 picture at size 48 becomes 96×48
    // and is drawn at x = (48 − 96) / 2 = −24, leaving its middle 48 columns inside the rounded 6
    // px clip.
    source = source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result(size, size);
    // Transparent fill, so the corners outside the rounded clip stay see-through.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 6, 6);
    painter.setClipPath(clip);
    painter.drawPixmap((size - source.width()) / 2, (size - source.height()) / 2, source);
    return result;
}

// A half of the Text | Image switch `fill` of the way from plain to chosen.
void showSwitchHalf(QPushButton* half, double fill)
{
    // fill runs from 0 (field border, surface background, title text) to 1 (accent border and
    // background, on-accent text). All three colours are blended by the same fraction, so at 0.5
    // the half sits midway between the two looks.
    half->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 2px 10px; background: %2; color: %3; }")
            .arg(
                cssColor(
                    blend(themeColor(ColorRole::fieldBorder), themeColor(ColorRole::inspectorAccent), fill)),
                cssColor(blend(themeColor(ColorRole::surface), themeColor(ColorRole::inspectorAccent), fill)),
                cssColor(blend(themeColor(ColorRole::sectionTitle), themeColor(ColorRole::inspectorOnAccent),
                               fill))));
}

QString token(ButtonActionType::Value kind, const QString& payload)
{
    // The stored form of an action output: the kind's prefix, the payload appended unchanged, then
    // the closing braces. refresh() and syncControllers() read such outputs back through
    // VariablesSystem's extractors.
    return ButtonActionType::tokenPrefix(kind) + payload + QStringLiteral("}}");
}

} // namespace

// Chooses by the extension of the file name alone, compared in lower case. So "Report.PDF" is a
// pdf, and in "/my.dir/readme" the directory's dot is cut off with the directory and is not read
// as an extension.
FileKind fileKindFor(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QLatin1String("pdf")) {
        return FileKind::pdf;
    }
    if (kImageFileExtensions.contains(extension)) {
        return FileKind::picture;
    }
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx")) {
        return FileKind::document;
    }
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx") ||
        extension == QLatin1String("csv")) {
        return FileKind::table;
    }
    return FileKind::plain;
}

QString fileNameOf(const QString& path)
{
    // Paths may come from either platform.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // cut is the later of the last backslash and the last slash, or −1 when there is neither, and
    // then mid(0) keeps the whole string. For example, "C:\docs/a.txt" cuts at 7 and gives
    // "a.txt"; a path ending in a separator gives an empty name.
    return path.mid(cut + 1);
}

// NOLINTNEXTLINE(readability-function-size)
ButtonTextFields::ButtonTextFields(PanelsStore& panels, FileDialogs& dialogs, ImageCache& images,
                                   QWidget* parent)
    : QWidget(parent), m_panels(panels), m_dialogs(dialogs), m_images(images)
{
    setObjectName(QStringLiteral("buttonTextFields"));
    const AppLocalizations& messages = AppLocalizations::of();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Label: text or picture.
    auto* labelHeader = new QHBoxLayout;
    // Stretch 1 on the caption pushes the two halves to the right end of the header.
    labelHeader->addWidget(sectionCaption(messages.labelHint(), this, "labelHeader"), 1);
    m_textHalf = new QPushButton(QStringLiteral("Text"), this);
    m_textHalf->setObjectName(QStringLiteral("labelTextHalf"));
    m_imageHalf = new QPushButton(QStringLiteral("Image"), this);
    m_imageHalf->setObjectName(QStringLiteral("labelImageHalf"));
    // One Fade per half, both with the same duration; each Fade's changed value restyles only its
    // own half through showSwitchHalf().
    m_textFill = new Fade(m_textHalf, kLabelSwitchFillTime);
    m_imageFill = new Fade(m_imageHalf, kLabelSwitchFillTime);
    for (auto [half, fill] : {std::pair(m_textHalf, m_textFill), std::pair(m_imageHalf, m_imageFill)}) {
        half->setCheckable(true);
        half->setFont(pixelFont(11));
        connect(fill, &Fade::changed, half, [half = half](double value) { showSwitchHalf(half, value); });
        // Painted plain at once, so each half has a style before its Fade first reports a value.
        showSwitchHalf(half, 0);
        labelHeader->addWidget(half);
    }
    // Zero spacing joins the two halves into one control.
    labelHeader->setSpacing(0);
    column->addLayout(labelHeader);
    connect(m_textHalf, &QPushButton::clicked, this, [this] {
        // Back to text: a stored, non-empty picture is dropped first as one undo step. Clicking
        // Text while already in text mode writes nothing but still refreshes, which re-checks the
        // half the click just toggled.
        if (m_labelIsImage) {
            const auto current = record();
            if (current && current->imagePath && !current->imagePath->isEmpty()) {
                write([](const PanelButton& b) { return b.copyWith({.imagePath = std::nullopt}); });
            }
            setLabelIsImage(false);
        }
        refresh();
    });
    connect(m_imageHalf, &QPushButton::clicked, this, [this] {
        // Image mode is only a view choice until a file is chosen. Nothing is written, so the
        // stored label text stays and the picture box shows its Choose button.
        if (!m_labelIsImage) {
            setLabelIsImage(true);
        }
        refresh();
    });

    // A slot whose layout holds the current label field; rebuildFields() replaces the field inside
    // it for each button while the slot keeps its place in the column.
    m_labelFieldSlot = new QWidget(this);
    new QVBoxLayout(m_labelFieldSlot);
    m_labelFieldSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_labelFieldSlot);

    m_labelImageBox = new QWidget(this);
    auto* imageRow = new QHBoxLayout(m_labelImageBox);
    imageRow->setContentsMargins(0, 0, 0, 0);
    m_labelThumbnail = new QLabel(m_labelImageBox);
    m_labelThumbnail->setTextFormat(Qt::PlainText);
    m_labelThumbnail->setObjectName(QStringLiteral("labelThumbnail"));
    // The fixed 48 px box matches the 48 px thumbnail that refresh() draws into it.
    m_labelThumbnail->setFixedSize(48, 48);
    imageRow->addWidget(m_labelThumbnail);
    m_labelRemove = new QPushButton(messages.actionRemove(), m_labelImageBox);
    m_labelRemove->setObjectName(QStringLiteral("labelRemoveButton"));
    // Remove drops the stored picture as one undo step and returns the switch to Text.
    connect(m_labelRemove, &QPushButton::clicked, this, [this] {
        write([](const PanelButton& b) { return b.copyWith({.imagePath = std::nullopt}); });
        setLabelIsImage(false);
        refresh();
    });
    imageRow->addWidget(m_labelRemove);
    m_labelChoose = new QPushButton(messages.chooseImageEllipsis(), m_labelImageBox);
    m_labelChoose->setObjectName(QStringLiteral("labelChooseButton"));
    connect(m_labelChoose, &QPushButton::clicked, this, &ButtonTextFields::chooseLabelImage);
    imageRow->addWidget(m_labelChoose);
    imageRow->addStretch();
    column->addWidget(m_labelImageBox);

    // Output: the kind list beside the editor of the shown kind.
    column->addWidget(sectionCaption(messages.outputActionSectionTitle(), this, "outputHeader"));
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("outputBox"));
    // WA_StyledBackground lets the style sheet's border and background paint on this plain
    // QWidget.
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(
        QStringLiteral("#outputBox { border: 1px solid %1; border-radius: 6px; background: white; }")
            .arg(themeColor(ColorRole::fieldBorder).name()));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(4, 4, 4, 4);
    auto* kindList = new QWidget(box);
    kindList->setFixedWidth(88);
    auto* kindColumn = new QVBoxLayout(kindList);
    kindColumn->setContentsMargins(0, 0, 0, 0);
    kindColumn->setSpacing(2);
    // This order is also the page order of m_editors and must match the kinds' numeric values,
    // because refresh() checks m_kinds[i] when i equals the shown kind and uses the kind as the
    // stack index.
    const QList<QPair<ButtonActionType::Value, QString>> kinds = {
        {ButtonActionType::text, messages.actionTypeText()},
        {ButtonActionType::injectImage, messages.actionTypeInjectImage()},
        {ButtonActionType::openFile, messages.actionTypeOpenFile()},
        {ButtonActionType::openLink, messages.actionTypeOpenLink()},
    };
    const QString kindStyle =
        QStringLiteral(
            "QPushButton { border: none; border-radius: 4px; padding: 4px; text-align: left; color: %1; "
            "background-color: transparent; }"
            "QPushButton:checked { background-color: %2; color: %3; font-weight: bold; }")
            .arg(themeColor(ColorRole::sectionTitle).name(),
                 themeColor(ColorRole::inspectorAccentFaint).name(QColor::HexArgb),
                 themeColor(ColorRole::inspectorAccent).name());
    for (const auto& [kind, text] : kinds) {
        auto* button = new QPushButton(text, kindList);
        button->setObjectName(QStringLiteral("kind%1").arg(static_cast<int>(kind)));
        button->setCheckable(true);
        button->setFont(pixelFont(11));
        button->setStyleSheet(kindStyle);
        // A plain copy of the binding, so the lambda captures an ordinary variable by value.
        const ButtonActionType::Value k = kind;
        connect(button, &QPushButton::clicked, this, [this, k] { changeActionType(k); });
        kindColumn->addWidget(button);
        m_kinds.append(button);
    }
    kindColumn->addStretch();
    boxRow->addWidget(kindList);

    m_editors = new QStackedWidget(box);
    // Text.
    auto* textEditor = new QWidget(m_editors);
    auto* textColumn = new QVBoxLayout(textEditor);
    textColumn->setContentsMargins(0, 0, 0, 0);
    m_outputFieldSlot = new QWidget(textEditor);
    new QVBoxLayout(m_outputFieldSlot);
    m_outputFieldSlot->layout()->setContentsMargins(0, 0, 0, 0);
    textColumn->addWidget(m_outputFieldSlot);
    m_insertVariable = new QPushButton(messages.actionInsertVariable(), textEditor);
    m_insertVariable->setObjectName(QStringLiteral("insertVariableButton"));
    connect(m_insertVariable, &QPushButton::clicked, this, [this] {
        // The picker calls back later. If this widget is destroyed first, the QPointer reads null
        // and the picked variable is dropped.
        QPointer<ButtonTextFields> self(this);
        VariablesPickerView::show(this, [self](const QString& text) {
            if (self) {
                self->insertVariable(text);
            }
        });
    });
    textColumn->addWidget(m_insertVariable, 0, Qt::AlignLeft);
    textColumn->addStretch();
    m_editors->addWidget(textEditor);

    // Inject Image.
    auto* imageEditor = new QWidget(m_editors);
    auto* imageColumn = new QVBoxLayout(imageEditor);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    m_injectThumbnail = new QLabel(imageEditor);
    m_injectThumbnail->setTextFormat(Qt::PlainText);
    m_injectThumbnail->setObjectName(QStringLiteral("injectThumbnail"));
    // The fixed 64 px box matches the 64 px thumbnail that refresh() draws.
    m_injectThumbnail->setFixedSize(64, 64);
    imageColumn->addWidget(m_injectThumbnail);
    m_injectClear = new QPushButton(messages.actionClear(), imageEditor);
    m_injectClear->setObjectName(QStringLiteral("injectClearButton"));
    // Clear empties the output and also the imagePath that chooseInjectImage() sets with it, as
    // one undo step.
    connect(m_injectClear, &QPushButton::clicked, this, [this] {
        write([](const PanelButton& b) {
            return b.copyWith({.output = QString(), .imagePath = std::nullopt});
        });
    });
    imageColumn->addWidget(m_injectClear, 0, Qt::AlignLeft);
    m_injectChoose = new QPushButton(messages.chooseImageEllipsis(), imageEditor);
    m_injectChoose->setObjectName(QStringLiteral("injectChooseButton"));
    connect(m_injectChoose, &QPushButton::clicked, this, &ButtonTextFields::chooseInjectImage);
    imageColumn->addWidget(m_injectChoose, 0, Qt::AlignLeft);
    imageColumn->addStretch();
    m_editors->addWidget(imageEditor);

    // Open File.
    auto* fileEditor = new QWidget(m_editors);
    auto* fileColumn = new QVBoxLayout(fileEditor);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    m_fileChip = new QWidget(fileEditor);
    m_fileChip->setObjectName(QStringLiteral("fileChip"));
    auto* chipRow = new QHBoxLayout(m_fileChip);
    chipRow->setContentsMargins(6, 2, 2, 2);
    m_fileIcon = new QLabel(m_fileChip);
    m_fileIcon->setTextFormat(Qt::PlainText);
    m_fileIcon->setObjectName(QStringLiteral("fileIcon"));
    chipRow->addWidget(m_fileIcon);
    m_fileName = new QLabel(m_fileChip);
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setFont(pixelFont(11));
    chipRow->addWidget(m_fileName, 1);
    m_fileClose = new QPushButton(m_fileChip);
    m_fileClose->setObjectName(QStringLiteral("fileCloseButton"));
    m_fileClose->setFlat(true);
    m_fileClose->setIcon(glyphIcon(Glyph::close, themeColor(ColorRole::sectionSecondaryText), 14));
    m_fileClose->setFixedSize(20, 20);
    // The chip's close button empties the output only. The editor stays on Open File while
    // m_chosenActionType holds that kind; otherwise shownKind() infers the kind again from the
    // emptied output.
    connect(m_fileClose, &QPushButton::clicked, this,
            [this] { write([](const PanelButton& b) { return b.copyWith({.output = QString()}); }); });
    chipRow->addWidget(m_fileClose);
    fileColumn->addWidget(m_fileChip);
    m_fileChoose = new QPushButton(messages.chooseFileEllipsis(), fileEditor);
    m_fileChoose->setObjectName(QStringLiteral("fileChooseButton"));
    connect(m_fileChoose, &QPushButton::clicked, this, &ButtonTextFields::chooseFile);
    fileColumn->addWidget(m_fileChoose, 0, Qt::AlignLeft);
    fileColumn->addStretch();
    m_editors->addWidget(fileEditor);

    // Open Link.
    auto* linkEditor = new QWidget(m_editors);
    auto* linkColumn = new QVBoxLayout(linkEditor);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    m_urlField = newTextLine(QString(), linkEditor);
    m_urlField->setObjectName(QStringLiteral("urlField"));
    m_urlField->setFont(pixelFont(12));
    m_urlField->setPlaceholderText(QStringLiteral("https://example.com"));
    m_urlField->addAction(glyphIcon(Glyph::link, themeColor(ColorRole::sectionSecondaryText), 16),
                          QLineEdit::LeadingPosition);
    // textEdited fires only for user edits, not for setText(), so syncControllers() and
    // changeActionType() can fill the field without writing back.
    connect(m_urlField, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Keystroke by keystroke, exactly as typed, without an undo step.
        write(
            [text](const PanelButton& b) {
                // The URL is wrapped as typed, one write per keystroke; an emptied field stores a
                // link token with an empty payload.
                return b.copyWith({.output = token(ButtonActionType::openLink, text)});
            },
            false);
    });
    linkColumn->addWidget(m_urlField);
    linkColumn->addStretch();
    m_editors->addWidget(linkEditor);
    boxRow->addWidget(m_editors, 1);
    column->addWidget(box);

    // Subscribes with record() as the selector, and the callback refreshes from the store. It
    // never calls syncControllers(), so the local label mode and chosen kind survive updates,
    // including the ones this widget wrote.
    m_panels.select(
        this, [this](const PanelsState&) { return record(); },
        [this](const std::optional<ButtonTextRecord>&) { refresh(); });
    // The fields are first built with no button, so refresh() has widgets to fill before
    // setButton() is ever called.
    rebuildFields();
    refresh();
}

// Searches workingButtons by id on each call instead of keeping a copy. Returns nullopt when no id
// is set or when the button is no longer in the list, for example just after it was deleted.
std::optional<ButtonTextRecord> ButtonTextFields::record() const
{
    if (!m_buttonId) {
        return std::nullopt;
    }
    for (const PanelButton& button : m_panels.state().workingButtons) {
        if (button.id() == *m_buttonId) {
            return ButtonTextRecord{button.id(), button.imagePath(), button.label(), button.output()};
        }
    }
    return std::nullopt;
}

void ButtonTextFields::write(const std::function<PanelButton(const PanelButton&)>& change, bool undoStep)
{
    if (!m_buttonId) {
        return;
    }
    if (undoStep) {
        m_panels.recordUndo();
    }
    // change receives the button as stored now, so a copyWith keeps every field it does not name.
    // Only the first button with a matching id is replaced.
    for (const PanelButton& button : m_panels.state().workingButtons) {
        if (button.id() == *m_buttonId) {
            m_panels.updateButton(button.id(), change(button));
            return;
        }
    }
}

void ButtonTextFields::setButton(const std::optional<QString>& buttonId, bool enabled)
{
    // Compared before assigning, so refreshing the same button keeps its field widgets and
    // whatever is being typed in them. Only a different id, including a change to or from none,
    // rebuilds the fields and resets the view choices.
    const bool changed = buttonId != m_buttonId;
    m_buttonId = buttonId;
    m_enabled = enabled;
    if (changed) {
        rebuildFields();
        syncControllers();
    }
    refresh();
}

void ButtonTextFields::rebuildFields()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // A different button always gets new fields, so text typed for one never lands on another.
    delete m_labelField;
    delete m_outputField;
    // The fields are QPointers, so one already destroyed is null above and the delete does
    // nothing. The id goes into each new field's key; for example, button "b7" gives "label_b7"
    // and "output_b7".
    const QString id = m_buttonId.value_or(QString());
    m_labelField = new IsolatedButtonTextField(
        QStringLiteral("label_") + id, messages.labelHint(), 1,
        [this](const QString& text) {
            // Each text the field reports becomes a write with its own undo step.
            write([text](const PanelButton& b) { return b.copyWith({.label = text}); });
        },
        m_labelFieldSlot);
    m_labelField->setObjectName(QStringLiteral("labelField"));
    m_labelFieldSlot->layout()->addWidget(m_labelField);
    m_outputField = new IsolatedButtonTextField(
        QStringLiteral("output_") + id, messages.outputLabel(), 4,
        [this](const QString& text) {
            write([text](const PanelButton& b) { return b.copyWith({.output = text}); });
        },
        m_outputFieldSlot);
    m_outputField->setObjectName(QStringLiteral("outputField"));
    m_outputFieldSlot->layout()->addWidget(m_outputField);
}

void ButtonTextFields::syncControllers()
{
    const auto current = record();
    // The URL field shows the link held in the stored output, or nothing when the output holds
    // none.
    const QString url =
        current ? VariablesSystem::extractUrl(current->output.value_or(QString())).value_or(QString())
                : QString();
    // Set only when it differs, so an unchanged field keeps its cursor and selection.
    if (m_urlField->text() != url) {
        m_urlField->setText(url);
    }
    // Label mode follows the data: image only when a non-empty picture path is stored.
    m_labelIsImage = current && current->imagePath && !current->imagePath->isEmpty();
    // Dropping the chosen kind makes shownKind() infer it from the stored output again.
    m_chosenActionType.reset();
}

ButtonActionType::Value ButtonTextFields::shownKind() const
{
    // A kind picked since the last button change wins even while the output does not hold it yet,
    // for example after choosing Open File but before a file is picked.
    if (m_chosenActionType) {
        return *m_chosenActionType;
    }
    const auto current = record();
    return ButtonActionType::inferFromOutput(current ? current->output.value_or(QString()) : QString());
}

void ButtonTextFields::setLabelIsImage(bool image)
{
    m_labelIsImage = image;
}

void ButtonTextFields::changeActionType(ButtonActionType::Value kind)
{
    // Nothing is written when disabled, without a button, or for the kind already shown. refresh()
    // still runs, so the kind button the click just toggled is set back to match.
    if (!m_enabled || !m_buttonId || kind == shownKind()) {
        refresh();
        return;
    }
    // Set before any write, so any refresh from here on shows the new kind's editor.
    m_chosenActionType = kind;
    const auto current = record();
    if (current) {
        const QString output = current->output.value_or(QString());
        // Switching to a link: the field takes the URL the output may already hold; when there is
        // none, an empty link token is written.
        if (kind == ButtonActionType::openLink) {
            const QString url = VariablesSystem::extractUrl(output).value_or(QString());
            m_urlField->setText(url);
            if (url.isEmpty()) {
                write([](const PanelButton& b) {
                    return b.copyWith({.output = token(ButtonActionType::openLink, {})});
                });
            }
        } else if (kind == ButtonActionType::text &&
                   ButtonActionType::inferFromOutput(output) != ButtonActionType::text) {
            // Switching to text from another kind clears the token instead of showing it as raw
            // text. The image and file kinds write nothing here until a path is chosen.
            write([](const PanelButton& b) { return b.copyWith({.output = QString()}); });
        }
    }
    refresh();
}

void ButtonTextFields::insertVariable(const QString& text)
{
    const auto current = record();
    if (!current) {
        return;
    }
    // At the end of the stored output: once the field has lost the focus to the button, its
    // cursor is no longer shown, so a place inside the text would be one the user cannot see.
    const QString next = current->output.value_or(QString()) + text;
    write([next](const PanelButton& b) { return b.copyWith({.output = next}); });
    if (m_outputField) {
        // The field is set directly and its cursor moved to the end. For example, output "Hi "
        // plus a 6-character variable leaves the cursor at 9.
        m_outputField->setText(next);
        m_outputField->setCursorPosition(static_cast<int>(next.size()));
    }
}

void ButtonTextFields::chooseLabelImage()
{
    if (!m_enabled || !m_buttonId) {
        return;
    }
    const auto path =
        m_dialogs.openFile(AppLocalizations::of().setImageLabelDialogTitle(), kImageFileExtensions);
    // Without a returned path nothing is written.
    if (path) {
        write([p = *path](const PanelButton& b) { return b.copyWith({.imagePath = p}); });
    }
}

void ButtonTextFields::chooseInjectImage()
{
    if (!m_enabled || !m_buttonId) {
        return;
    }
    const auto path =
        m_dialogs.openFile(AppLocalizations::of().chooseImageToInjectDialogTitle(), kImageFileExtensions);
    if (path) {
        write([p = *path](const PanelButton& b) {
            // The chosen path goes both into the inject token and into imagePath.
            return b.copyWith({.output = token(ButtonActionType::injectImage, p), .imagePath = p});
        });
    }
}

void ButtonTextFields::chooseFile()
{
    if (!m_enabled || !m_buttonId) {
        return;
    }
    // An empty extension list is passed here, unlike the image pickers' image extension list.
    const auto path = m_dialogs.openFile(AppLocalizations::of().chooseFileToOpenDialogTitle(), {});
    if (path) {
        write([p = *path](const PanelButton& b) {
            return b.copyWith({.output = token(ButtonActionType::openFile, p)});
        });
    }
}

void ButtonTextFields::refresh()
{
    const auto current = record();
    // usable needs a button as well as enabled. Buttons that write are gated on usable, while the
    // fields, the switch and the stack follow m_enabled alone.
    const bool usable = m_enabled && m_buttonId.has_value();
    const QString output = current ? current->output.value_or(QString()) : QString();
    const QString imagePath = current ? current->imagePath.value_or(QString()) : QString();

    m_textHalf->setChecked(!m_labelIsImage);
    m_imageHalf->setChecked(m_labelIsImage);
    // The first showing takes the choice at once; later changes move the fill across.
    if (std::exchange(m_labelSwitchShown, true)) {
        m_textFill->setOn(!m_labelIsImage);
        m_imageFill->setOn(m_labelIsImage);
    } else {
        m_textFill->jumpTo(!m_labelIsImage);
        m_imageFill->jumpTo(m_labelIsImage);
    }
    m_textHalf->setEnabled(m_enabled);
    m_imageHalf->setEnabled(m_enabled);

    m_labelFieldSlot->setVisible(!m_labelIsImage);
    m_labelImageBox->setVisible(m_labelIsImage);
    if (m_labelField) {
        m_labelField->setEnabled(m_enabled);
        // The label text is pushed from the stored label on every refresh; with no snapshot the
        // field is emptied.
        m_labelField->setText(current ? current->label : QString());
    }
    // A stored path whose file no longer exists counts as no picture, so the Choose button shows
    // instead of a blank thumbnail.
    const bool labelImageExists = !imagePath.isEmpty() && QFileInfo(imagePath).isFile();
    const QPixmap labelPicture = labelImageExists ? thumbnail(m_images, imagePath, 48) : QPixmap();
    m_labelThumbnail->setPixmap(labelPicture);
    m_labelThumbnail->setVisible(labelImageExists);
    m_labelRemove->setVisible(labelImageExists);
    m_labelChoose->setVisible(!labelImageExists);
    m_labelRemove->setEnabled(usable);
    m_labelChoose->setEnabled(usable);

    const ButtonActionType::Value kind = shownKind();
    for (int i = 0; i < m_kinds.size(); ++i) {
        // Relies on each kind's numeric value being its index in m_kinds and its page in
        // m_editors.
        m_kinds[i]->setChecked(i == kind);
        m_kinds[i]->setEnabled(usable);
    }
    m_editors->setCurrentIndex(kind);
    m_editors->setEnabled(m_enabled);

    if (m_outputField) {
        m_outputField->setEnabled(m_enabled);
        m_outputField->setText(output);
    }
    // Insert Variable is hidden entirely when disabled rather than greyed out.
    m_insertVariable->setVisible(m_enabled);

    // The inject and file editors read their paths back from the output token on every refresh.
    const QString injectPath = VariablesSystem::extractImagePath(output).value_or(QString());
    const bool injectExists = !injectPath.isEmpty() && QFileInfo(injectPath).isFile();
    m_injectThumbnail->setPixmap(injectExists ? thumbnail(m_images, injectPath, 64) : QPixmap());
    m_injectThumbnail->setVisible(injectExists);
    m_injectClear->setVisible(injectExists);
    m_injectChoose->setVisible(!injectExists);
    m_injectClear->setEnabled(usable);
    m_injectChoose->setEnabled(usable);

    const QString filePath = VariablesSystem::extractFilePath(output).value_or(QString());
    m_fileChip->setVisible(!filePath.isEmpty());
    if (!filePath.isEmpty()) {
        // Indexed by FileKind's value, so the entries must stay in the enum's order: pdf, picture,
        // document, table, then the generic file glyph for plain.
        static const Glyph icons[] = {Glyph::pdf, Glyph::picture, Glyph::document, Glyph::table, Glyph::file};
        const FileKind fileKind = fileKindFor(filePath);
        m_fileIcon->setProperty("fileKind", static_cast<int>(fileKind));
        m_fileIcon->setPixmap(
            glyphIcon(icons[static_cast<int>(fileKind)], themeColor(ColorRole::sectionTitle), 18)
                .pixmap(18, 18));
        const QString name = fileNameOf(filePath);
        // The full name is kept as a property, while the label shows it cut to 150 px with a
        // trailing ellipsis.
        m_fileName->setProperty("fullName", name);
        m_fileName->setText(QFontMetrics(m_fileName->font()).elidedText(name, Qt::ElideRight, 150));
    }
    m_fileClose->setEnabled(usable);
    m_fileChoose->setEnabled(usable);
    m_urlField->setEnabled(m_enabled);
}

} // namespace qb
