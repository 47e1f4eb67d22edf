/*
 * Builds the Updates section: a switch for automatic checks, a check button with a spinner inside
 * it, and a status area rebuilt from each UpdateSectionState the owned UpdateService reports.
 * State flows one way, from the service through showState into the widgets, while clicks call into
 * the service. A language change re-reads the fixed texts and rebuilds everything else from the
 * service's current state. When the section is destroyed during a download, the service is handed
 * to the application so the download can go on.
 */
#include "ui/widgets/update_section.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/shown_text.h"
#include "ui/widgets/spinner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

// Every text the section shows is made here, wrapping, with colour and size set by style sheet;
// bold adds weight 600.
QLabel* textLabel(const QString& text, ColorRole color, int pixels, QWidget* parent, const char* name,
                  bool bold = false)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so release notes and other texts from a feed are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // A style sheet, because the application's style sheet keeps palettes from reaching labels.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                             .arg(themeCss(color))
                             .arg(pixels)
                             .arg(bold ? QStringLiteral(" font-weight: 600;") : QString()));
    return label;
}

QLabel* glyphLabel(Glyph glyph, ColorRole color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("statusIcon"));
    label->setPixmap(glyphIcon(glyph, themeColor(color), 16).pixmap(16, 16));
    label->setFixedSize(16, 16);
    return label;
}

// An icon and a text side by side.
QWidget* iconRow(Glyph glyph, ColorRole color, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top so the icon stays by the first line when the text wraps.
    layout->addWidget(glyphLabel(glyph, color, row), 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, color, 12, row, "statusText"), 1);
    return row;
}

// The light blue rounded panel of an offered or running update.
class UpdatePanel : public QWidget
{
public:
    explicit UpdatePanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("updatePanel")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::updatePanel));
        // Pen off so only the fill shows; antialiasing smooths the rounded corners.
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Theme colours are read each time a panel is built, since every panel gets a fresh style.
QString actionStyle()
{
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 6px;"
                          " padding: 7px 8px; font-size: 12px; font-weight: 600; }")
        .arg(themeCss(ColorRole::updateAction), themeCss(ColorRole::updateActionText));
}

} // namespace

// The service is a child of the section, so it is deleted with it unless the destructor moves it.
UpdateSection::UpdateSection(UpdateService::Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_service(new UpdateService(std::move(collaborators), this))
{
    setObjectName(QStringLiteral("updateSection"));
    build();
    // Each state the service reports goes to showState.
    m_service->watch(this, [this](const UpdateSectionState& state) { showState(state); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &UpdateSection::retext);
    // retext also calls showState, so the widgets show the service's state from the start.
    retext();
}

UpdateSection::~UpdateSection()
{
    // Only a running download is kept alive, and only while an application object exists to adopt
    // it.
    if (m_service->state().status != UpdateCheckStatus::downloading || !QCoreApplication::instance()) {
        return;
    }
    UpdateService* service = m_service;
    // Reparented to the application, the service outlives this section instead of going with it as
    // its child.
    service->setParent(QCoreApplication::instance());
    // Left on its own it lives until the program ends for the installer, or until it fails.
    service->watch(service, [service](const UpdateSectionState& state) {
        // Only an error ends it here; deleteLater lets the watch call return before the service
        // goes.
        if (state.status == UpdateCheckStatus::error) {
            service->deleteLater();
        }
    });
}

void UpdateSection::build()
{
    // Three stacked parts: the switch row, the check button, and the status area whose layout
    // showState refills.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* switchRow = new QWidget(this);
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_switchTitle = textLabel(QString(), ColorRole::sectionTitle, 13, switchRow, "autoCheckTitle");
    m_switchSubtitle = textLabel(QString(), ColorRole::updateQuietText, 11, switchRow, "autoCheckSubtitle");
    texts->addWidget(m_switchTitle);
    texts->addWidget(m_switchSubtitle);
    switchLayout->addLayout(texts, 1);
    m_switch = new QCheckBox(switchRow);
    m_switch->setObjectName(QStringLiteral("autoCheckSwitch"));
    makeSwitch(m_switch);
    // Starts at the service's setting; later states set it through showState.
    m_switch->setChecked(m_service->state().autoCheckEnabled);
    // A user toggle goes straight to the service.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_service->toggleAutoCheck(on); });
    switchLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addWidget(switchRow);

    m_checkButton = new QPushButton(this);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    // A layout inside the button puts the spinner at its left edge, where the refresh icon sits
    // when no check runs.
    auto* buttonLayout = new QHBoxLayout(m_checkButton);
    buttonLayout->setContentsMargins(8, 0, 0, 0);
    m_spinner = new Spinner(m_checkButton, 14, 2, ColorRole::updateQuietText);
    m_spinner->setObjectName(QStringLiteral("checkSpinner"));
    // Hidden until showState sees a check running.
    m_spinner->hide();
    buttonLayout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    buttonLayout->addStretch(1);
    connect(m_checkButton, &QPushButton::clicked, this, [this] { m_service->checkNow(); });
    column->addWidget(m_checkButton);

    auto* statusArea = new QWidget(this);
    statusArea->setObjectName(QStringLiteral("statusArea"));
    m_statusLayout = new QVBoxLayout(statusArea);
    m_statusLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(statusArea);
}

void UpdateSection::retext()
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_switchTitle->setText(messages.updateAutoCheckTitle());
    m_switchSubtitle->setText(messages.updateAutoCheckSubtitle());
    // Rebuilds the button and status texts in the new language too.
    showState(m_service->state());
}

void UpdateSection::showState(const UpdateSectionState& state)
{
    const AppLocalizations& messages = AppLocalizations::of();
    {
        // Blocked so mirroring the state does not fire toggled and call toggleAutoCheck back.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(state.autoCheckEnabled);
    }
    const bool checking = state.status == UpdateCheckStatus::checking;
    // No new check while one runs or a download is under way.
    m_checkButton->setEnabled(!checking && state.status != UpdateCheckStatus::downloading);
    m_checkButton->setText(checking ? messages.updateChecking() : messages.actionCheckForUpdates());
    // The spinner takes the icon's place during a check.
    m_checkButton->setIcon(
        checking ? QIcon() : glyphIcon(Glyph::refresh, themeColor(ColorRole::sectionButtonText), 14));
    m_spinner->setVisible(checking);

    if (m_status) {
        // Out of the tree at once, deleted later: the old area may hold the button whose click
        // brought this state.
        m_status->hide();
        m_status->setParent(nullptr);
        m_status->deleteLater();
    }
    // Each call builds a fresh status widget; nothing is reused between states, even an unchanged
    // one.
    m_status = buildStatusWidget(state);
    m_statusLayout->addWidget(m_status);
}

QString UpdateSection::errorText(const UpdateSectionState& state) const
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Each error maps to a localized message; none, and any value outside the cases, fall through
    // to the generic one.
    switch (state.error) {
    case UpdateError::serverUnreachable:
        return messages.updateServerUnreachable();
    case UpdateError::noWindowsItem:
        return messages.updateNoWindowsItemInAppcast();
    case UpdateError::checkFailed:
        return messages.updateCheckFailedNoConnection();
    case UpdateError::downloadStatus:
        // The only message that carries a number, the status code saved with the error.
        return messages.updateDownloadFailedWithStatus(state.errorStatusCode);
    case UpdateError::downloadFailed:
        return messages.updateDownloadFailedRetry();
    case UpdateError::none:
        break;
    }
    return messages.genericErrorOccurred();
}

QWidget* UpdateSection::buildStatusWidget(const UpdateSectionState& state)
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Every status widget is parented to the status area, the widget that holds m_statusLayout.
    auto* holder = m_statusLayout->parentWidget();
    // The first four states return a single line; the offer and download states share the panel
    // built below.
    switch (state.status) {
    case UpdateCheckStatus::idle:
        return textLabel(messages.updateAutoCheckDescription(), ColorRole::updateQuietText, 11, holder,
                         "statusText");
    case UpdateCheckStatus::checking:
        return textLabel(messages.updateCheckingForUpdates(), ColorRole::updateQuietText, 11, holder,
                         "statusText");
    case UpdateCheckStatus::upToDate:
        // value_or gives an empty version when the state carries none.
        return iconRow(Glyph::checkCircle, ColorRole::updateSuccess,
                       messages.updateUpToDate(state.version.value_or(QString())), holder);
    case UpdateCheckStatus::error:
        return iconRow(Glyph::errorCircle, ColorRole::updateError, errorText(state), holder);
    case UpdateCheckStatus::updateAvailable:
    case UpdateCheckStatus::downloading:
        break;
    }

    auto* panel = new UpdatePanel(holder);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // A download shows only progress; the notes and the action button belong to the
    // updateAvailable state.
    if (state.status == UpdateCheckStatus::downloading) {
        layout->addWidget(textLabel(messages.updateDownloadingUpdate(), ColorRole::updatePanelText, 12, panel,
                                    "statusText", true));
        auto* bar = new QProgressBar(panel);
        bar->setObjectName(QStringLiteral("downloadProgress"));
        // A range of 1000 gives tenth-of-a-percent steps: progress 0.4567 sets 457, and the label
        // below reads floor(45.67 + 0.5) = 46%.
        bar->setRange(0, 1000);
        // Clamping keeps a stray value in range: 1.2 fills the bar and reads 100%.
        bar->setValue(static_cast<int>(std::lround(std::clamp(state.downloadProgress, 0.0, 1.0) * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        layout->addWidget(bar);
        const int percent =
            static_cast<int>(std::floor(std::clamp(state.downloadProgress, 0.0, 1.0) * 100 + 0.5));
        layout->addWidget(textLabel(QString::number(percent) + u'%', ColorRole::updatePanelText, 11, panel,
                                    "downloadPercent"));
        return panel;
    }

    auto* heading = new QWidget(panel);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    headingRow->addWidget(glyphLabel(Glyph::updateCircle, ColorRole::updatePanelText, heading), 0,
                          Qt::AlignTop);
    headingRow->addWidget(textLabel(messages.updateVersionAvailable(state.version.value_or(QString())),
                                    ColorRole::updatePanelText, 12, heading, "statusText", true),
                          1);
    layout->addWidget(heading);
    // An empty note string gets no label, so no blank line sits in the panel.
    if (state.releaseNotes && !state.releaseNotes->isEmpty()) {
        // A feed may hold megabytes of notes; laying them all out would hold up the window.
        layout->addWidget(
            textLabel(cutForDisplay(*state.releaseNotes, kReleaseNotesMaxLines, kReleaseNotesMaxChars),
                      ColorRole::updateNotes, 11, panel, "releaseNotes"));
    }
    auto* action = new QPushButton(panel);
    action->setStyleSheet(actionStyle());
    action->setIcon(glyphIcon(Glyph::download, themeColor(ColorRole::updateActionText), 14));
    action->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's name, text and action follow whether the service can install; since the panel
    // is rebuilt for each state, the choice is made again each time.
    if (m_service->canInstall()) {
        action->setObjectName(QStringLiteral("downloadButton"));
        action->setText(messages.actionDownloadAndInstall());
        connect(action, &QPushButton::clicked, this, [this] { m_service->downloadAndInstall(); });
    } else {
        // Without a trust check no installer may start: the browser fetches the offered item.
        action->setObjectName(QStringLiteral("websiteButton"));
        action->setText(messages.actionWebsite());
        connect(action, &QPushButton::clicked, this, [this] { m_service->openOfferedItem(); });
    }
    layout->addWidget(action);
    return panel;
}

} // namespace qb
