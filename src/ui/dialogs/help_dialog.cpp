/*
 * Builds the help dialog: a plain-text guide in a fixed-width scrolling area, above a flat support
 * button and a close button. refresh fills every visible string from the current localization and
 * settings. It runs once at construction and again whenever the settings store or the localization
 * scope reports a change, so an open dialog follows a switch of simple mode or of language. show
 * makes the dialog on the heap, has Qt delete it on close, and hands back a future that finishes
 * when it closes or is destroyed.
 */
#include "ui/dialogs/help_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/desktop_opener.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"
#include "utils/site_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace qb {

HelpDialog::HelpDialog(SettingsManager& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("helpDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("helpScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget, a fixed width and no horizontal bar, with the word wrap below, make the
    // text wrap to 420 pixels and scroll only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(420);
    scroll->setMinimumHeight(320);
    m_text = new QLabel(scroll);
    // Plain text, so any markup-like characters in the localized body are shown as they are.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setWordWrap(true);
    m_text->setFont(pixelFont(13));
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(m_text);
    column->addWidget(scroll);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    m_support = new QPushButton(this);
    m_support->setObjectName(QStringLiteral("helpSupportButton"));
    m_support->setFlat(true);
    // Not auto-default, so neither flat button becomes the one Enter presses when it takes focus.
    m_support->setAutoDefault(false);
    m_support->setIcon(glyphIcon(Glyph::openInNew, appTheme().colors.primary, 16));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("helpCloseButton"));
    m_close->setFlat(true);
    m_close->setAutoDefault(false);
    actions->addWidget(m_support);
    actions->addWidget(m_close);
    column->addLayout(actions);

    connect(m_support, &QPushButton::clicked, this,
            [] { DesktopOpener::current().openUrl(QUrl(site::supportPage())); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Both sources call refresh, so the title, the body and the button labels change with the
    // settings or the language while the dialog is open.
    m_settings.watch(this, [this](const SettingsState&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &HelpDialog::refresh);
    refresh();
}

QString HelpDialog::text() const
{
    return m_text->text();
}

void HelpDialog::refresh()
{
    const AppLocalizations& messages = AppLocalizations::of();
    const SettingsState& settings = m_settings.state();
    setWindowTitle(messages.quillbeamHelpTitle());
    m_text->setText(settings.simpleMode ? messages.helpBodySimple(settings.simpleModeName(messages))
                                        : messages.helpBodyFull());
    m_support->setText(messages.sectionSupport());
    m_close->setText(messages.actionClose());
}

QFuture<void> HelpDialog::show(QWidget* over, SettingsManager& settings)
{
    // Parented to the view's top-level window, or to none when no view is given.
    auto* dialog = new HelpDialog(settings, over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared, so that both handlers below can still reach the promise after show has returned.
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    connect(dialog, &QDialog::finished, dialog, [closed] { closed->finish(); });
    // The promise also finishes when the dialog goes with its parent before it is closed.
    connect(dialog, &QObject::destroyed, [closed] {
        if (!closed->future().isFinished()) {
            closed->finish();
        }
    });
    // open() shows the dialog window-modal and returns at once; the caller waits on the returned
    // future instead.
    dialog->open();
    return closed->future();
}

} // namespace qb
