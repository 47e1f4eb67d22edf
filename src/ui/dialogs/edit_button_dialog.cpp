/*
 * Runs the small dialog that edits one panel button's label and its output, which is text, an
 * image, a file or a link. The constructor reads the button from the panels store, builds four
 * stacked pages in OutputType order, and picks the starting type from the saved output. Any change
 * to a field, a badge click or an accepted file choice calls refresh, which checks one badge,
 * shows the matching page, updates the picture and file rows, and enables Save through canSave.
 * save turns the chosen output into an {{url:}}, {{file:}} or {{image:}} marker or plain text,
 * works out the button's picture, hands both to the store and accepts.
 */
#include "ui/dialogs/edit_button_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "services/image_cache.h"
#include "stores/panels_store.h"
#include "ui/dialogs/dialog_in_front.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/outside_click.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/exact_text.h"
#include "ui/widgets/glyphs.h"
#include "variables_system/variables_system.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace qb {

namespace {

// Sizes in logical pixels: the fixed dialog width, a badge circle's diameter, the thumbnail's
// side, and the least height of the stacked output pages.
constexpr int kWidth = 380;
constexpr int kBadge = 34;
constexpr int kThumbnail = 48;
constexpr int kContentHeight = 120;

// Draws an output type's icon in a 20-pixel box.
void paintTypeIcon(QPainter& p, EditButtonDialog::OutputType type, const QColor& color)
{
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (type) {
    case EditButtonDialog::OutputType::text:
        for (int row = 0; row < 3; ++row) {
            // Rows sit at y 6, 10 and 14; the third ends at x 11 instead of 16, so it reads as a
            // shorter last line of text.
            p.drawLine(QPointF(4, 6 + row * 4), QPointF(row == 2 ? 11 : 16, 6 + row * 4));
        }
        break;
    case EditButtonDialog::OutputType::image:
        p.drawRoundedRect(QRectF(3, 4, 14, 12), 2, 2);
        p.drawPolyline(
            QPolygonF({QPointF(4, 14), QPointF(8, 10), QPointF(11, 13), QPointF(13, 11), QPointF(16, 14)}));
        p.drawEllipse(QPointF(13, 7.5), 1.2, 1.2);
        break;
    case EditButtonDialog::OutputType::file:
        p.drawPolygon(
            QPolygonF({QPointF(5, 3), QPointF(12, 3), QPointF(16, 7), QPointF(16, 17), QPointF(5, 17)}));
        p.drawPolyline(QPolygonF({QPointF(12, 3), QPointF(12, 7), QPointF(16, 7)}));
        break;
    case EditButtonDialog::OutputType::link:
        p.drawRoundedRect(QRectF(2.5, 7.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(9.5, 7.5, 8, 5), 2.5, 2.5);
        break;
    }
}

QPixmap iconPixmap(EditButtonDialog::OutputType type, const QColor& color)
{
    // 40 physical pixels at ratio 2 give the 20-pixel logical box that paintTypeIcon draws in.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintTypeIcon(p, type, color);
    return pixmap;
}

// The grey square with an orange warning sign that stands in for an image that cannot be shown.
QPixmap warningSquare()
{
    // 96 physical pixels at ratio 2 make a 48-pixel logical square, the thumbnail's size.
    QPixmap pixmap(kThumbnail * 2, kThumbnail * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawMissingImage(p, QRectF(0, 0, kThumbnail, kThumbnail));
    return pixmap;
}

// The image scaled to cover the square and cropped, or none when the path is no readable image
// file. The image is decoded at about the thumbnail's size, so that a huge one costs little.
std::optional<QPixmap> thumbnail(ImageCache& images, const QString& path)
{
    const int side = kThumbnail * 2;
    const QImage image = images.load(path, QSize(side, side));
    if (image.isNull()) {
        return std::nullopt;
    }
    // The image is scaled so both sides reach at least 96 and then centred and cropped: a 200×100
    // image becomes 192×96, and the crop starts at x (192 − 96) / 2 = 48, y 0.
    const QImage cover = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap pixmap =
        QPixmap::fromImage(cover.copy((cover.width() - side) / 2, (cover.height() - side) / 2, side, side));
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

// One output type: a round badge with its icon above its caption.
class TypeBadge : public QAbstractButton
{
public:
    // Checkable so that refresh can mark the chosen type; Tab can reach it, a click does not take
    // focus.
    TypeBadge(EditButtonDialog::OutputType type, const QString& caption, QWidget* parent)
        : QAbstractButton(parent), m_type(type)
    {
        setText(caption);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        // Measured in the bold font, so the hint already fits the caption when the badge is
        // chosen: the width is the larger of 42 and the caption plus 8, the height the circle, a
        // 6-pixel gap and one text line.
        const QFontMetrics metrics(captionFont(true));
        return QSize(std::max(kBadge + 8, metrics.horizontalAdvance(text()) + 8),
                     kBadge + 6 + metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        // The circle sits at the top, centred across the badge's width.
        const QRectF circle((width() - kBadge) / 2.0, 0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(chosen ? ColorRole::badgeChosen : ColorRole::badgeIdle));
        p.drawEllipse(circle);
        p.save();
        // Moves the origin so that the icon's 20-pixel box is centred on the circle; save and
        // restore keep that shift away from the caption.
        p.translate(circle.center() - QPointF(10, 10));
        paintTypeIcon(p, m_type, themeColor(chosen ? ColorRole::badgeChosenIcon : ColorRole::badgeIdleIcon));
        p.restore();
        p.setPen(themeColor(ColorRole::sectionTitle));
        p.setFont(captionFont(chosen));
        p.drawText(QRect(0, kBadge + 4, width(), height() - kBadge - 4), Qt::AlignHCenter | Qt::AlignTop,
                   text());
    }

private:
    static QFont captionFont(bool bold) { return pixelFont(12, bold ? QFont::Bold : QFont::Normal); }

    EditButtonDialog::OutputType m_type;
};

// A wrapping plain-text caption in the secondary text colour, shown under each page's control.
QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(pixelFont(11));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::sectionSecondaryText)));
    return label;
}

QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter in the fields saves through their own handlers, never through a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// With no separator both searches give −1, so the whole path is returned; "C:\a/b\c.png" cuts
// after the last backslash and gives "c.png".
QString shownFileName(const QString& path)
{
    // Paths may use either separator, whichever system chose them.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString completedLink(const QString& typed)
{
    QString link = typed.trimmed();
    // A scheme's letter case carries no meaning: "MAILTO:" is as much a mail link as "mailto:".
    if (link.contains(QLatin1String("://")) ||
        link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        return link;
    }
    return QStringLiteral("https://") + link;
}

QFuture<void> EditButtonDialog::show(QWidget* context, const QString& buttonId, Collaborators collaborators)
{
    // make builds the dialog with the context's window as parent; showInFront shows it with the
    // modality the dialog itself set and deletes it after it closes.
    return showInFront(collaborators.windowModes, context, DialogShow::asSet,
                       [buttonId, collaborators](QWidget* window) {
                           return new EditButtonDialog(buttonId, collaborators, window);
                       });
}

// NOLINTNEXTLINE(readability-function-size)
EditButtonDialog::EditButtonDialog(const QString& buttonId, Collaborators collaborators, QWidget* parent)
    : QDialog(parent), m_buttonId(buttonId), m_panels(collaborators.panels), m_images(collaborators.images),
      m_files(collaborators.files)
{
    // Without injected dialogs the dialog makes its own, parented to itself; m_ownFiles keeps them
    // alive for as long as the dialog lives.
    if (!m_files) {
        m_ownFiles = std::make_unique<QtFileDialogs>(this);
        m_files = m_ownFiles.get();
    }
    setObjectName(QStringLiteral("editButtonDialog"));
    const AppLocalizations& l10n = AppLocalizations::of();
    setWindowTitle(l10n.editButtonTitle());
    setFixedWidth(kWidth);
    new OutsideClickCloser(*this);

    // The button as it is now; one that is gone reads as an empty label and output.
    QString label;
    QString output;
    // Only the first button with the id is read; m_initialImagePath stays empty when none matches.
    for (const PanelButton& b : m_panels.state().displayButtons()) {
        if (b.id() == buttonId) {
            label = b.label();
            output = b.output().value_or(QString());
            m_initialImagePath = b.imagePath();
            break;
        }
    }
    // Kept both to open on the image page and to tell in save whether the button's picture came
    // from this image output.
    m_initialInjectedImagePath = VariablesSystem::extractImagePath(output);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);

    auto* labelCaption = new QLabel(l10n.labelHint(), this);
    labelCaption->setTextFormat(Qt::PlainText);
    labelCaption->setFont(pixelFont(12, QFont::Medium));
    layout->addWidget(labelCaption);
    // Nothing typed or pasted is cut short.
    m_labelField = newTextLine(label, this);
    m_labelField->setObjectName(QStringLiteral("labelField"));
    m_labelField->setPlaceholderText(l10n.labelFieldHint());
    // Each keystroke re-runs refresh, so Save follows whether the label is blank.
    connect(m_labelField, &QLineEdit::textChanged, this, &EditButtonDialog::refresh);
    // Enter saves; save itself returns early while canSave is false.
    connect(m_labelField, &QLineEdit::returnPressed, this, &EditButtonDialog::save);
    layout->addWidget(m_labelField);

    auto* outputCaption = new QLabel(l10n.outputLabel(), this);
    outputCaption->setTextFormat(Qt::PlainText);
    outputCaption->setFont(pixelFont(12, QFont::Medium));
    layout->addSpacing(4);
    layout->addWidget(outputCaption);

    auto* badges = new QHBoxLayout();
    // The entries must follow OutputType's order: refresh uses the type's value as the index into
    // both m_typeBadges and the page stack.
    const struct
    {
        OutputType type;
        QString caption;
        QString name;
    } types[] = {
        {OutputType::text, l10n.outputTypeText(), QStringLiteral("outputTypeText")},
        {OutputType::image, l10n.outputTypeImage(), QStringLiteral("outputTypeImage")},
        {OutputType::file, l10n.outputTypeFile(), QStringLiteral("outputTypeFile")},
        {OutputType::link, l10n.outputTypeLink(), QStringLiteral("outputTypeLink")},
    };
    for (const auto& t : types) {
        auto* badge = new TypeBadge(t.type, t.caption, this);
        badge->setObjectName(t.name);
        const OutputType type = t.type;
        // The type is captured by value, since t refers to an element of the array that only lives
        // in the constructor.
        connect(badge, &QAbstractButton::clicked, this, [this, type] { setOutputType(type); });
        badges->addWidget(badge, 1);
        m_typeBadges[static_cast<int>(t.type)] = badge;
    }
    layout->addLayout(badges);

    m_content = new QStackedWidget(this);
    m_content->setMinimumHeight(kContentHeight);
    // Pages are added in OutputType order, so setCurrentIndex with the type's value shows the
    // matching page.
    m_content->addWidget(buildTextPage());
    m_content->addWidget(buildImagePage());
    m_content->addWidget(buildFilePage());
    m_content->addWidget(buildLinkPage());
    layout->addWidget(m_content);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    QPushButton* cancel = plainButton(l10n.actionCancel(), QStringLiteral("cancelButton"), this);
    // Cancel only rejects; nothing is written to the store.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_saveButton = plainButton(l10n.actionSave(), QStringLiteral("saveButton"), this);
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 6px; padding: 6px 16px; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(themeCss(ColorRole::filledAction), themeCss(ColorRole::filledActionText),
                 themeCss(ColorRole::filledActionDisabled), themeCss(ColorRole::filledActionDisabledText)));
    connect(m_saveButton, &QPushButton::clicked, this, &EditButtonDialog::save);
    actions->addWidget(m_saveButton);
    layout->addLayout(actions);

    // The first rule that applies chooses the type the dialog opens on.
    if (m_initialInjectedImagePath) {
        m_imagePath = m_initialInjectedImagePath;
        m_outputType = OutputType::image;
    } else if (const auto file = VariablesSystem::extractFilePath(output)) {
        m_filePath = file;
        m_outputType = OutputType::file;
    } else if (const auto link = VariablesSystem::extractUrl(output)) {
        m_linkField->setText(*link);
        m_outputType = OutputType::link;
    } else {
        // Only the text branch fills the text field; for the other types it opens empty.
        m_textField->setPlainText(output);
        m_shownOutput = output;
        m_outputType = OutputType::text;
    }
    // A single refresh brings badges, page, rows and Save in line with the chosen starting state.
    refresh();
    // The label is selected so that typing at once replaces it.
    m_labelField->selectAll();
    m_labelField->setFocus();
}

// Defined here because m_ownFiles needs FileDialogs to be a complete type where it is destroyed.
EditButtonDialog::~EditButtonDialog() = default;

QWidget* EditButtonDialog::buildTextPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    m_textField = new QPlainTextEdit(page);
    m_textField->setObjectName(QStringLiteral("textField"));
    // Tab moves on to the next control instead of inserting a tab character.
    m_textField->setTabChangesFocus(true);
    const int line = m_textField->fontMetrics().lineSpacing();
    // Three to four lines plus 12 pixels of padding: with a line spacing of 16 the field runs from
    // 60 to 76 pixels high.
    m_textField->setMinimumHeight(3 * line + 12);
    m_textField->setMaximumHeight(4 * line + 12);
    connect(m_textField, &QPlainTextEdit::textChanged, this, &EditButtonDialog::refresh);
    layout->addWidget(m_textField);
    layout->addWidget(fieldCaption(AppLocalizations::of().textOutputCaption(), page));
    layout->addStretch();
    return page;
}

QWidget* EditButtonDialog::buildImagePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* row = new QHBoxLayout();
    m_imageThumbnail = new QLabel(page);
    m_imageThumbnail->setTextFormat(Qt::PlainText);
    m_imageThumbnail->setObjectName(QStringLiteral("imageThumbnail"));
    m_imageThumbnail->setFixedSize(kThumbnail, kThumbnail);
    row->addWidget(m_imageThumbnail);
    m_imageName = new QLabel(page);
    m_imageName->setTextFormat(Qt::PlainText);
    m_imageName->setObjectName(QStringLiteral("imageName"));
    m_imageName->setTextFormat(Qt::PlainText);
    row->addWidget(m_imageName, 1);
    layout->addLayout(row);
    // Starts without text; refresh sets "Choose" or "Change", and chooseImage uses that text as
    // the file dialog's title.
    m_imageButton = plainButton(QString(), QStringLiteral("imageButton"), page);
    connect(m_imageButton, &QPushButton::clicked, this, &EditButtonDialog::chooseImage);
    layout->addWidget(m_imageButton, 0, Qt::AlignLeft);
    layout->addWidget(fieldCaption(AppLocalizations::of().imageOutputCaption(), page));
    layout->addStretch();
    return page;
}

QWidget* EditButtonDialog::buildFilePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* row = new QHBoxLayout();
    m_fileIcon = new QLabel(page);
    m_fileIcon->setTextFormat(Qt::PlainText);
    m_fileIcon->setObjectName(QStringLiteral("fileIcon"));
    // The same 20-pixel box as the pixmaps from iconPixmap.
    m_fileIcon->setFixedSize(20, 20);
    row->addWidget(m_fileIcon);
    m_fileName = new QLabel(page);
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setTextFormat(Qt::PlainText);
    row->addWidget(m_fileName, 1);
    layout->addLayout(row);
    m_fileButton = plainButton(QString(), QStringLiteral("fileButton"), page);
    connect(m_fileButton, &QPushButton::clicked, this, &EditButtonDialog::chooseFile);
    layout->addWidget(m_fileButton, 0, Qt::AlignLeft);
    layout->addWidget(fieldCaption(AppLocalizations::of().fileOutputCaption(), page));
    layout->addStretch();
    return page;
}

QWidget* EditButtonDialog::buildLinkPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    m_linkField = newTextLine(QString(), page);
    m_linkField->setObjectName(QStringLiteral("linkField"));
    m_linkField->setPlaceholderText(QStringLiteral("https://example.com"));
    m_linkField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                     Qt::ImhNoPredictiveText);
    // The field shows the link glyph in front of the text, in the idle icon colour.
    m_linkField->addAction(QIcon(iconPixmap(OutputType::link, themeColor(ColorRole::badgeIdleIcon))),
                           QLineEdit::LeadingPosition);
    connect(m_linkField, &QLineEdit::textChanged, this, &EditButtonDialog::refresh);
    connect(m_linkField, &QLineEdit::returnPressed, this, &EditButtonDialog::save);
    layout->addWidget(m_linkField);
    layout->addWidget(fieldCaption(AppLocalizations::of().linkOutputCaption(), page));
    layout->addStretch();
    return page;
}

void EditButtonDialog::setOutputType(OutputType type)
{
    m_outputType = type;
    refresh();
}

void EditButtonDialog::chooseImage()
{
    // A cancelled dialog changes nothing.
    if (const auto path = m_files->openFile(m_imageButton->text(), kImageFileExtensions)) {
        m_imagePath = path;
        refresh();
    }
}

void EditButtonDialog::chooseFile()
{
    // No endings are given, so the file filter is left empty.
    if (const auto path = m_files->openFile(m_fileButton->text(), {})) {
        m_filePath = path;
        refresh();
    }
}

void EditButtonDialog::refresh()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    // Exactly one badge, the one at the type's index, ends up checked.
    for (int i = 0; i < 4; ++i) {
        m_typeBadges[i]->setChecked(i == static_cast<int>(m_outputType));
    }
    m_content->setCurrentIndex(static_cast<int>(m_outputType));

    m_imageThumbnail->setVisible(m_imagePath.has_value());
    m_imageName->setVisible(m_imagePath.has_value());
    // The "path" property remembers the last path loaded, so the picture is read once per choice
    // and not on every keystroke that calls refresh.
    if (m_imagePath && m_imageName->property("path").toString() != *m_imagePath) {
        // Read once per chosen path: a file that is missing or no image shows the warning square.
        m_imageName->setProperty("path", *m_imagePath);
        m_imageName->setText(shownFileName(*m_imagePath));
        const std::optional<QPixmap> image = thumbnail(m_images, *m_imagePath);
        m_imageThumbnail->setPixmap(image ? *image : warningSquare());
        // Records whether the warning square is shown instead of the picture.
        m_imageThumbnail->setProperty("showsWarning", !image.has_value());
    }
    m_imageButton->setText(m_imagePath ? l10n.changeImageEllipsis() : l10n.chooseImageEllipsis());

    m_fileIcon->setVisible(m_filePath.has_value());
    m_fileName->setVisible(m_filePath.has_value());
    // Unlike the picture, the file is checked for existence on every refresh, so the warning
    // follows files that appear or vanish.
    if (m_filePath) {
        m_fileName->setText(shownFileName(*m_filePath));
        const bool exists = QFileInfo(*m_filePath).exists();
        m_fileIcon->setPixmap(
            exists ? iconPixmap(OutputType::file, themeColor(ColorRole::sectionIcon))
                   : warningSquare().scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_fileIcon->setProperty("showsWarning", !exists);
    }
    m_fileButton->setText(m_filePath ? l10n.changeFileEllipsis() : l10n.chooseFileEllipsis());

    m_saveButton->setEnabled(canSave());
}

bool EditButtonDialog::canSave() const
{
    // A label made only of spaces counts as empty and blocks saving for every type.
    if (m_labelField->text().trimmed().isEmpty()) {
        return false;
    }
    switch (m_outputType) {
    case OutputType::text:
        // Text output may be empty: save then stores no output at all.
        return true;
    case OutputType::image:
        return m_imagePath.has_value();
    case OutputType::file:
        return m_filePath.has_value();
    case OutputType::link:
        return !m_linkField->text().trimmed().isEmpty();
    }
    // Reached only for a value outside the four types.
    return false;
}

std::optional<QString> EditButtonDialog::imagePathAfterLeavingImage() const
{
    // Opened with output "{{image:/a.png}}" and picture "/a.png", leaving the image output drops
    // the picture; with picture "/b.png", or with no injected image, the picture is kept as it
    // was.
    if (m_initialImagePath && m_initialImagePath == m_initialInjectedImagePath) {
        return std::nullopt;
    }
    return m_initialImagePath;
}

void EditButtonDialog::save()
{
    // Enter in the label or link field reaches save even while the Save button is disabled.
    if (!canSave()) {
        return;
    }
    // The label is saved trimmed, the same check canSave made.
    const QString label = m_labelField->text().trimmed();
    std::optional<QString> output;
    std::optional<QString> imagePath = imagePathAfterLeavingImage();
    switch (m_outputType) {
    case OutputType::link:
        output = QStringLiteral("{{url:") + completedLink(m_linkField->text()) + QStringLiteral("}}");
        break;
    case OutputType::file:
        // canSave has already required a chosen file for this type.
        output = QStringLiteral("{{file:") + *m_filePath + QStringLiteral("}}");
        break;
    case OutputType::image:
        output = QStringLiteral("{{image:") + *m_imagePath + QStringLiteral("}}");
        // The pasted picture also becomes the button's picture.
        imagePath = m_imagePath;
        break;
    case OutputType::text: {
        // Text that is blank leaves output empty, so the button stores no output.
        const QString text = exactText(*m_textField, m_shownOutput);
        // A button without output types its label.
        if (!text.trimmed().isEmpty()) {
            output = text;
        }
        break;
    }
    }
    // The store changes nothing when the button has gone meanwhile; the dialog closes either way.
    m_panels.updateButtonContent(m_buttonId, label, output, imagePath);
    accept();
}

} // namespace qb
