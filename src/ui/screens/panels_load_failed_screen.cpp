#include "ui/screens/panels_load_failed_screen.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/backup_manager.h"
#include "services/panel_transfer_service.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/spinner.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The white card the screen's content sits on.
class Card : public QWidget
{
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("recoveryCard"));
        setMaximumWidth(520);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        shadow->setColor(themeColor(ColorRole::menuEdge));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::surface));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A round orange warning sign.
class ErrorIcon : public QWidget
{
public:
    explicit ErrorIcon(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("recoveryIcon"));
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = themeColor(ColorRole::recoveryIcon);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(4.5, 4.5, 47, 47));
        QPen mark(themeColor(ColorRole::surface), 5);
        mark.setCapStyle(Qt::RoundCap);
        p.setPen(mark);
        p.drawLine(QPointF(28, 16), QPointF(28, 31));
        p.drawPoint(QPointF(28, 40));
    }
};

} // namespace

// The copy's path in a grey box. A path has few places a line may break at, so it wraps at any
// character instead of running out of the card.
class PathBox : public QWidget
{
public:
    static constexpr int kPadding = 8;

    explicit PathBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("recoveryPath"));
        QFont mono(QStringLiteral("Consolas"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        setFont(mono);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        m_text = text;
        // Readable from outside, for tests.
        setProperty("pathText", text);
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect room(0, 0, std::max(1, width - 2 * kPadding), 100000);
        return fontMetrics().boundingRect(room, kFlags, m_text).height() + 2 * kPadding;
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {50, heightForWidth(50)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::recoveryPathBox));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setPen(themeColor(ColorRole::sectionTitle));
        p.drawText(rect().adjusted(kPadding, kPadding, -kPadding, -kPadding), kFlags, m_text);
    }

private:
    static constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere;
    QString m_text;
};

PanelsLoadFailedScreen::PanelsLoadFailedScreen(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_settings(collaborators.settings),
      m_backups(collaborators.backups), m_prompts(std::move(collaborators), this)
{
    setObjectName(QStringLiteral("panelsLoadFailedScreen"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* card = new Card(this);
    // At most 520 wide and centred, but given the whole width below that, so that its texts wrap
    // at the width they really have.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch();

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addWidget(new ErrorIcon(card), 0, Qt::AlignHCenter);

    m_title = new QLabel(card);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("recoveryTitle"));
    m_title->setFont(pixelFont(24, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_body = new QLabel(card);
    m_body->setTextFormat(Qt::PlainText);
    m_body->setObjectName(QStringLiteral("recoveryBody"));
    m_body->setFont(pixelFont(14));
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    m_body->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::recoveryBody)));
    column->addWidget(m_body);

    m_path = new PathBox(card);
    column->addWidget(m_path);

    m_spinner = new Spinner(card);
    m_spinner->setObjectName(QStringLiteral("recoverySpinner"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_actions = new QWidget(card);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    const QColor primary = appTheme().colors.primary;
    const QColor onPrimary = appTheme().colors.onPrimary;
    m_restore = new QPushButton(m_actions);
    m_restore->setObjectName(QStringLiteral("restoreFromBackupButton"));
    m_restore->setIcon(glyphIcon(Glyph::undo, onPrimary, 18));
    m_restore->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 10px; }")
            .arg(themeCss(ColorRole::filledAction), themeCss(ColorRole::filledActionText)));
    m_tryAgain = new QPushButton(m_actions);
    m_tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    m_tryAgain->setIcon(glyphIcon(Glyph::redo, primary, 18));
    m_tryAgain->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 20px; padding: 10px; }")
            .arg(themeCss(ColorRole::filledAction), themeCss(ColorRole::hairline)));
    m_startFresh = new QPushButton(m_actions);
    m_startFresh->setObjectName(QStringLiteral("startFreshButton"));
    m_startFresh->setFlat(true);
    m_startFresh->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 10px; }")
            .arg(themeCss(ColorRole::filledAction)));
    for (QPushButton* button : {m_restore, m_tryAgain, m_startFresh}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(pixelFont(14, QFont::Medium));
        actions->addWidget(button);
    }
    column->addWidget(m_actions);

    connect(m_restore, &QPushButton::clicked, this, &PanelsLoadFailedScreen::restoreFromBackup);
    connect(m_tryAgain, &QPushButton::clicked, this, &PanelsLoadFailedScreen::retry);
    connect(m_startFresh, &QPushButton::clicked, this, &PanelsLoadFailedScreen::startFresh);

    m_panels.select(
        this, [](const PanelsState& s) { return s.emergencyBackupPath; },
        [this](const std::optional<QString>&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this,
            &PanelsLoadFailedScreen::refresh);
    refresh();
}

PanelsLoadFailedScreen::~PanelsLoadFailedScreen() = default;

void PanelsLoadFailedScreen::refresh()
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_title->setText(messages.loadFailedTitle());
    m_body->setText(messages.loadFailedBody());
    m_restore->setText(messages.restoreFromBackup());
    m_tryAgain->setText(messages.actionTryAgain());
    m_startFresh->setText(messages.actionStartFresh());
    const std::optional<QString> copy = m_panels.state().emergencyBackupPath;
    m_path->setText(copy.value_or(QString()));
    m_path->setVisible(copy.has_value());
    m_spinner->setVisible(m_busy);
    m_actions->setVisible(!m_busy);
}

void PanelsLoadFailedScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void PanelsLoadFailedScreen::restoreFromBackup()
{
    if (m_busy) {
        return;
    }
    const AppLocalizations& messages = AppLocalizations::of();
    std::optional<QString> root;
    try {
        root = m_backups.resolveRoot(m_settings.state().customBackupFolder);
    } catch (...) {
        // The dialog still opens, wherever the platform starts it.
        logError(lcUi, "Could not resolve the backup folder: ", std::current_exception());
    }
    QPointer<PanelsLoadFailedScreen> alive(this);
    const std::optional<QString> path = m_prompts.dialogs().openFileIn(
        messages.selectBackupToRestore(), PanelTransferService::importExtensions(), root.value_or(QString()));
    if (!alive || !path || path->isEmpty() || !isVisible()) {
        return;
    }
    setBusy(true);
    try {
        m_panels.restoreFromBackupFile(*path);
        m_prompts.notify({AppLocalizations::of().backupRestoredSuccess(), NoticeKind::success});
    } catch (...) {
        const QString error = describeError(std::current_exception());
        qbWarning(lcUi) << "Restore from backup failed: "
                        << readFailure("a backup", std::current_exception());
        m_prompts.notify({AppLocalizations::of().backupRestoreFailed(error), NoticeKind::failure});
    }
    setBusy(false);
}

void PanelsLoadFailedScreen::retry()
{
    if (m_busy) {
        return;
    }
    setBusy(true);
    QPointer<PanelsLoadFailedScreen> alive(this);
    m_panels.retryLoadAfterFailure().then(this, [alive](const QFuture<void>&) {
        if (alive) {
            alive->setBusy(false);
        }
    });
}

void PanelsLoadFailedScreen::startFresh()
{
    if (m_busy) {
        return;
    }
    const AppLocalizations& messages = AppLocalizations::of();
    QPointer<PanelsLoadFailedScreen> alive(this);
    const bool yes = m_prompts.confirm({messages.startFreshConfirmTitle(), messages.startFreshConfirmBody(),
                                        messages.actionCancel(), messages.actionStartFresh()});
    if (!yes || !alive || !isVisible()) {
        return;
    }
    setBusy(true);
    try {
        m_panels.startFreshAfterLoadFailure();
    } catch (...) {
        // Refused when the unreadable file could not be copied first: it is then left as it is.
        const QString error = describeError(std::current_exception());
        qbWarning(lcUi) << "Start fresh failed: " << logText(std::current_exception());
        m_prompts.notify({error, NoticeKind::failure});
    }
    setBusy(false);
}

} // namespace qb
