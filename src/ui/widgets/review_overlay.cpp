/*
 * Shows a dimmed full-size layer with a centred card that previews the findings summary before it
 * is inserted. Four switches choose the parts of the summary. rebuild reads the store's spec, sets
 * the switches, asks the store for the summary text and updates the character count. Changes in
 * the store, in the settings or in a switch all lead to rebuild. Cancel only calls the close hook,
 * while Insert copies the text and settings, closes, and then hands the copies to the insert hook.
 */
#include "ui/widgets/review_overlay.h"

#include "l10n/generated/app_localizations.h"
#include "stores/interactive_findings_store.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/row_check_box.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The card is at most 460×520 and keeps a 24-pixel margin from each edge of the overlay, as
// applied in placeCard.
constexpr int kCardMaxWidth = 460;
constexpr int kCardMaxHeight = 520;
constexpr int kCardMargin = 24;

// A small paper plane: the send icon of Insert.
QIcon sendIcon(QColor color)
{
    // The plane is drawn on a 32-pixel canvas, and the button scales the icon to its own icon
    // size.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The four points are the tail top, the nose, the tail bottom and the notch at x=8 that forms
    // the plane's indented back.
    const QPointF plane[] = {{4, 5}, {29, 16}, {4, 27}, {8, 16}};
    p.drawPolygon(plane, 4);
    return QIcon(pixmap);
}

QString buttonStyle(QColor fill, QColor text, QColor border)
{
    // Fill and border use ARGB hex so a transparent fill, as Cancel has, keeps its alpha, while
    // the text colour is plain #rrggbb.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 5px 10px; }")
        .arg(fill.name(QColor::HexArgb), text.name(), border.name(QColor::HexArgb));
}

} // namespace

ReviewOverlay::ReviewOverlay(QColor accent, NativeWindow window, InteractiveFindingsNotifier& store,
                             SettingsManager& settings, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_accent(accent), m_window(window), m_store(store), m_settings(settings),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("reviewOverlay"));
    // Mouse events the overlay does not handle are not passed on to its parent.
    setAttribute(Qt::WA_NoMousePropagation);

    const AppLocalizations& messages = AppLocalizations::of();
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("reviewCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(QStringLiteral("#reviewCard { background: %1; border-radius: 12px; }")
                              .arg(themeColor(ColorRole::findingsCard).name()));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(messages.reviewAndInsert(), m_card);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("reviewTitle"));
    title->setFont(pixelFont(16, QFont::Bold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, m_accent);
    title->setPalette(titlePalette);
    header->addWidget(title, 1);
    auto* close = new QToolButton(m_card);
    close->setObjectName(QStringLiteral("reviewClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &ReviewOverlay::cancel);
    header->addWidget(close);
    column->addLayout(header);

    m_descriptionBox =
        addSwitch(QStringLiteral("includeDescription"), messages.includeDescription(), m_description);
    m_rationaleBox =
        addSwitch(QStringLiteral("includeRationale"), messages.includeClinicalRationale(), m_rationale);
    m_prefixBox = addSwitch(QStringLiteral("includePrefix"), messages.includePrefix(), m_prefix);
    m_suffixBox = addSwitch(QStringLiteral("includeSuffix"), messages.includeSuffix(), m_suffix);
    // The switches are added in the order description, rationale, prefix, suffix.
    for (QCheckBox* box : {m_descriptionBox, m_rationaleBox, m_prefixBox, m_suffixBox}) {
        column->addWidget(box);
    }

    auto* divider = new QFrame(m_card);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("reviewDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                               .arg(themeColor(ColorRole::findingsCardBorder).name()));
    column->addWidget(divider);

    // A rich text view only for its line height; what it holds is always plain text.
    m_text = new QTextEdit(m_card);
    m_text->setObjectName(QStringLiteral("reviewText"));
    m_text->setAcceptRichText(false);
    m_text->setReadOnly(true);
    // The preview is read-only yet selectable, so parts of it can be copied.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(kTextPixels);
    m_text->setFont(mono);
    column->addWidget(m_text, 1);

    auto* footer = new QHBoxLayout();
    m_count = new QLabel(m_card);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setObjectName(QStringLiteral("reviewCount"));
    m_count->setFont(pixelFont(12));
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, themeColor(ColorRole::findingsQuietText));
    m_count->setPalette(countPalette);
    footer->addWidget(m_count, 1);
    m_cancel = new QPushButton(messages.actionCancel(), m_card);
    m_cancel->setObjectName(QStringLiteral("reviewCancel"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setStyleSheet(buttonStyle(QColor(Qt::transparent), themeColor(ColorRole::findingsText),
                                        themeColor(ColorRole::findingsChoiceBorder)));
    m_cancel->setFont(pixelFont(13, QFont::DemiBold));
    // Style-sheet padding is not counted in the size hint: room for the text all the same.
    m_cancel->setMinimumWidth(QFontMetrics(m_cancel->font()).horizontalAdvance(m_cancel->text()) + 22);
    connect(m_cancel, &QPushButton::clicked, this, &ReviewOverlay::cancel);
    footer->addWidget(m_cancel);
    m_insert =
        new QPushButton(sendIcon(themeColor(ColorRole::findingsOnAccent)), messages.actionInsert(), m_card);
    m_insert->setObjectName(QStringLiteral("reviewInsert"));
    m_insert->setFocusPolicy(Qt::NoFocus);
    m_insert->setStyleSheet(buttonStyle(m_accent, themeColor(ColorRole::findingsOnAccent), m_accent));
    m_insert->setFont(pixelFont(13, QFont::DemiBold));
    // Insert reserves 18 more pixels than Cancel, for the icon beside its text.
    m_insert->setMinimumWidth(QFontMetrics(m_insert->font()).horizontalAdvance(m_insert->text()) + 40);
    connect(m_insert, &QPushButton::clicked, this, &ReviewOverlay::insert);
    footer->addWidget(m_insert);
    column->addLayout(footer);

    m_store.watch(this, [this](const InteractiveFindingsState&) { rebuild(); });
    m_settings.watch(this, [this](const SettingsState&) { rebuild(); });
    rebuild();
}

QCheckBox* ReviewOverlay::addSwitch(const QString& name, const QString& text, std::optional<bool>& value)
{
    auto* box = new RowCheckBox(text, m_card);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumHeight(26);
    // A click stores the new state in the member this box stands for, then rebuilds the text.
    connect(box, &QCheckBox::clicked, this, [this, &value](bool on) {
        value = on;
        rebuild();
    });
    return box;
}

void ReviewOverlay::rebuild()
{
    const std::optional<InteractivePanelSpec>& spec = m_store.state().spec;
    // With no spec the card is hidden, and the switches and text keep their last values.
    m_card->setVisible(spec.has_value());
    if (!spec) {
        return;
    }
    // A description counts only when it has non-blank text.
    const bool hasDescription = !spec->attributionText.value_or(QString()).trimmed().isEmpty();
    const bool hasPrefix = spec->reviewPrefix && !spec->reviewPrefix->isEmpty();
    const bool hasSuffix = spec->reviewSuffix && !spec->reviewSuffix->isEmpty();
    // Set once; later builds keep the user's choices.
    if (!m_description) {
        // Description starts on only when there is one and the spec asks for it. Prefix and suffix
        // start on whenever they are present.
        m_description = hasDescription && spec->includeDescription;
        m_rationale = spec->includeRationaleInReview;
        m_prefix = hasPrefix;
        m_suffix = hasSuffix;
    }
    const auto show = [](QCheckBox* box, bool visible, bool checked) {
        box->setVisible(visible);
        // setChecked does not emit clicked, so this does not loop back into rebuild.
        box->setChecked(checked);
    };
    show(m_descriptionBox, hasDescription, *m_description);
    // The rationale switch is always shown.
    show(m_rationaleBox, true, *m_rationale);
    show(m_prefixBox, hasPrefix, *m_prefix);
    show(m_suffixBox, hasSuffix, *m_suffix);

    // The settings seen at the last rebuild are the ones insert hands on.
    m_lastSettings = m_settings.state();
    // The flags go in the order description, prefix, rationale, suffix, which differs from the
    // order of the switches.
    m_summary = m_store.buildSummaryText({*m_description, *m_prefix, *m_rationale, *m_suffix});
    // Set again only when it changed, so a selection survives the rebuilds of the switches.
    if (m_shownSummary != m_summary) {
        m_shownSummary = m_summary;
        m_text->setPlainText(m_summary);
        QTextCursor all(m_text->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat lines;
        // Every block gets the same fixed line height, kReviewLineHeight.
        lines.setLineHeight(kReviewLineHeight, QTextBlockFormat::FixedHeight);
        all.mergeBlockFormat(lines);
    }
    m_count->setText(countText());
}

QString ReviewOverlay::countText() const
{
    // QString counts UTF-16 code units, as the count shown must.
    return AppLocalizations::of().charactersCount(static_cast<int>(m_summary.size()));
}

void ReviewOverlay::insert()
{
    // Copies first: closing deletes this overlay.
    const QString text = m_summary;
    const SettingsState settings = m_lastSettings;
    // The hook is copied as well, since calling close ends the overlay's members' lifetime.
    const auto send = m_hooks.insert;
    if (m_hooks.close) {
        // The overlay closes before the text is sent.
        m_hooks.close();
    }
    if (send) {
        send(text, settings);
    }
}

void ReviewOverlay::cancel()
{
    if (m_hooks.close) {
        m_hooks.close();
    }
}

void ReviewOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The whole overlay is covered with the scrim colour, and the card is drawn on top.
    p.fillRect(rect(), themeColor(ColorRole::findingsScrim));
}

void ReviewOverlay::mousePressEvent(QMouseEvent* event)
{
    // The dimmed layer takes the click and does nothing with it.
    event->accept();
}

void ReviewOverlay::resizeEvent(QResizeEvent*)
{
    // The card is recentred on every size change.
    placeCard();
}

void ReviewOverlay::placeCard()
{
    // For a 400×600 overlay, w = min(460, 352) = 352 and h = min(520, 552) = 520, so the card is
    // placed at (24, 40). A window narrower than the two margins gives a width of 0.
    const int w = std::max(0, std::min(kCardMaxWidth, width() - 2 * kCardMargin));
    const int h = std::max(0, std::min(kCardMaxHeight, height() - 2 * kCardMargin));
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace qb
