/*
 * Shows the selected interactive panel on one of three stacked pages: a no-panel text, an empty
 * loading page, or the panel page with a header, a virtualised findings list and a footer. Changes
 * from the panels store, the findings store and two image settings all lead into onPanelsChanged.
 * It picks the page and rebuilds the header and list only when the panel, its spec or its accent
 * changed. Answer changes go through refreshAnswers. The footer opens the rationale dialog, resets
 * answers, toggles auto-scroll and opens the review overlay, whose insert hook types the summary
 * into the window captured when Review was pressed.
 */
#include "ui/widgets/interactive_panel_view.h"

#include "l10n/generated/app_localizations.h"
#include "services/output_service.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/finding_rows.h"
#include "ui/widgets/findings_list_view.h"
#include "ui/widgets/review_overlay.h"
#include "ui/widgets/shown_text.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <limits>

namespace qb {

// Raised through the showNotice callback when Review found no outside window to insert into.
const QString InteractivePanelView::kNoTargetNotice =
    QStringLiteral("Nothing inserted: click into your notes first, then press Review.");
// Raised when the output service reports a failure for the insert job.
const QString InteractivePanelView::kInsertFailedNotice =
    QStringLiteral("The summary could not be inserted.");

namespace {

// Clamps into int range, so a total beyond int limits shows as the int extreme instead of wrapping
// around.
int clampedInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Sets both roles, so the same call colours labels (WindowText) and push buttons (ButtonText).
void setTextColor(QWidget* widget, QColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// One balance bar: the label, the left total, the split bar and the right total.
class BalanceBar final : public QWidget
{
public:
    explicit BalanceBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("balanceBar"));
        setFixedHeight(20);
    }

    void setBalance(const CategoryBalance& balance)
    {
        m_balance = balance;
        setToolTip(dataToolTip(balance.label));
        update();
    }
    const CategoryBalance& balance() const { return m_balance; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppLocalizations& messages = AppLocalizations::of();
        p.setFont(pixelFont(12, QFont::Medium));
        const QFontMetrics fm(p.font());
        p.setPen(themeColor(ColorRole::findingsText));
        // The label gets the first 90 pixels, cut with an ellipsis, and the left total starts at
        // 96.
        p.drawText(QRect(0, 0, 90, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_balance.label, Qt::ElideRight, 90));
        const QString left = messages.sideLeftAbbrev() + QLatin1Char(' ') + QString::number(m_balance.left);
        const QString right =
            QString::number(m_balance.right) + QLatin1Char(' ') + messages.sideRightAbbrev();
        const int leftWidth = fm.horizontalAdvance(left);
        const int rightWidth = fm.horizontalAdvance(right);
        int x = 96;
        p.setPen(themeColor(ColorRole::findingsLeftSide));
        p.drawText(QRect(x, 0, leftWidth, height()), Qt::AlignVCenter, left);
        x += leftWidth + 6;
        // The bar takes what is left between the left total and the right total, with 6 pixels of
        // gap on each side, and never goes below zero. On a narrow widget it just vanishes.
        const int barWidth = std::max(0, width() - x - rightWidth - 6);
        const QRectF bar(x, (height() - 8) / 2.0, barWidth, 8);
        QPainterPath clip;
        clip.addRoundedRect(bar, 4, 4);
        p.save();
        // Clipping to the rounded rectangle gives the two plain rectangular fills rounded ends.
        p.setClipPath(clip);
        const double total = double(m_balance.left) + double(m_balance.right);
        // With no totals the whole bar takes the empty colour, which also avoids dividing by zero.
        if (total == 0) {
            p.fillRect(bar, themeColor(ColorRole::findingsEmptyBar));
        } else {
            // A side below 1 takes no width.
            const double leftShare = m_balance.left >= 1 ? m_balance.left / total : 0;
            const double rightShare = m_balance.right >= 1 ? m_balance.right / total : 0;
            // With left 3, right 1 and a 200-pixel bar, split is 150, so the right fill starts 150
            // pixels in and is 50 wide.
            const double split = bar.width() * leftShare;
            p.fillRect(QRectF(bar.x(), bar.y(), split, bar.height()),
                       themeColor(ColorRole::findingsLeftSideLight));
            p.fillRect(QRectF(bar.x() + split, bar.y(), bar.width() * rightShare, bar.height()),
                       themeColor(ColorRole::findingsRightSideLight));
        }
        p.restore();
        p.setPen(themeColor(ColorRole::findingsRightSide));
        p.drawText(QRect(width() - rightWidth, 0, rightWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                   right);
    }

private:
    CategoryBalance m_balance;
};

enum class FooterIcon
{
    info,
    refresh,
    checked,
    unchecked,
};

// Drawn on a 36-pixel pixmap but shown at the 16-pixel icon size of footerButton, so a 3-unit
// stroke comes out at about 1.3 pixels.
QIcon footerIcon(FooterIcon kind, QColor color)
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (kind) {
    case FooterIcon::info:
        p.drawEllipse(QRectF(4, 4, 28, 28));
        p.drawLine(QPointF(18, 16), QPointF(18, 25));
        p.drawPoint(QPointF(18, 11));
        break;
    case FooterIcon::refresh:
        // Angles are in sixteenths of a degree. The arc starts at 60° and runs 280°, leaving an
        // 80° gap near the top right where the two arrowhead lines are drawn.
        p.drawArc(QRectF(6, 6, 24, 24), 60 * 16, 280 * 16);
        p.drawLine(QPointF(25, 4), QPointF(27, 10));
        p.drawLine(QPointF(27, 10), QPointF(21, 11));
        break;
    case FooterIcon::checked:
        p.drawRoundedRect(QRectF(5, 5, 26, 26), 4, 4);
        p.drawPolyline(QList<QPointF>{{11, 18}, {16, 23}, {25, 12}});
        break;
    case FooterIcon::unchecked:
        p.drawRoundedRect(QRectF(5, 5, 26, 26), 4, 4);
        break;
    }
    return QIcon(pixmap);
}

QPushButton* footerButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // Never takes keyboard focus, so clicking a footer button leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setFont(pixelFont(12, QFont::Medium));
    return button;
}

} // namespace

InteractivePanelView::InteractivePanelView(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_settings(collaborators.settings),
      m_findings(collaborators.findings), m_output(collaborators.output),
      m_imageCache(collaborators.imageCache), m_showNotice(std::move(collaborators.showNotice)),
      m_reviewTarget(std::move(collaborators.reviewTarget))
{
    setObjectName(QStringLiteral("interactivePanelView"));
    // Without a supplied target, the review window is always 0, which insertSummary treats as
    // having nowhere to insert.
    if (!m_reviewTarget) {
        m_reviewTarget = [] {
            return NativeWindow(0);
        };
    }
    // Page order is no-panel text, loading page, panel page; showPage switches among them by
    // widget.
    m_pages = new QStackedLayout(this);

    m_noPanel = new QLabel(this);
    m_noPanel->setTextFormat(Qt::PlainText);
    m_noPanel->setObjectName(QStringLiteral("noInteractivePanelText"));
    m_noPanel->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_noPanel);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("interactiveLoading"));
    m_pages->addWidget(m_empty);

    m_panelPage = new QWidget(this);
    m_panelPage->setObjectName(QStringLiteral("interactivePanelPage"));
    auto* column = new QVBoxLayout(m_panelPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(m_panelPage);
    m_header->setObjectName(QStringLiteral("findingsHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground, true);
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setContentsMargins(12, 8, 12, 8);
    m_headerLayout->setSpacing(4);
    column->addWidget(m_header);

    m_list = new FindingsListView(m_panelPage);
    m_list->setObjectName(QStringLiteral("findingsScroll"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The viewport paints the card colour itself, so the gaps between entries show it.
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setPalette(QPalette(themeColor(ColorRole::findingsCard)));
    m_model = new FindingsListModel(this);
    column->addWidget(m_list, 1);
    column->addWidget(buildFooter());
    m_pages->addWidget(m_panelPage);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(kScrollDurationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step writes the scroll bar's value, which moves the list.
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_list->verticalScrollBar()->setValue(value.toInt()); });

    // Seeds the previous state, so the first findings change can compute an auto-scroll target
    // against something.
    m_previous = m_findings.state();
    m_panels.watch(this, [this](const PanelsState&) { onPanelsChanged(); });
    m_findings.watch(this, [this](const InteractiveFindingsState& next) { onFindingsChanged(next); });
    // Fires only when the image width or aspect ratio changes. Clearing the built id makes
    // onPanelsChanged rebuild even the same panel.
    m_settings.select(
        this,
        [](const SettingsState& s) {
            return std::make_pair(s.interactiveImageWidth, s.interactiveImageAspectRatio);
        },
        [this](const auto&) {
            // Tiles take their size when built.
            m_builtPanelId.reset();
            onPanelsChanged();
        });
    // Chooses the first page from the stores' current state.
    onPanelsChanged();
}

bool InteractivePanelView::showsPanel() const
{
    return m_pages->currentWidget() == m_panelPage;
}

bool InteractivePanelView::showsNoPanelText() const
{
    return m_pages->currentWidget() == m_noPanel;
}

FindingRow* InteractivePanelView::rowFor(const QString& findingId) const
{
    return m_list->rowFor(findingId);
}

QList<FindingRow*> InteractivePanelView::rows() const
{
    return m_list->liveRows();
}

void InteractivePanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlay) {
        m_overlay->setGeometry(rect());
    }
}

void InteractivePanelView::showPage(QWidget* page)
{
    if (m_pages->currentWidget() != page) {
        m_pages->setCurrentWidget(page);
    }
}

void InteractivePanelView::onPanelsChanged()
{
    // Read again on every call, so the text follows the current localisation.
    m_noPanel->setText(AppLocalizations::of().noInteractivePanelSelected());
    const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
    if (!panel || !panel->isInteractive()) {
        // A button panel in between leaves the answers as they are.
        closeReview();
        showPage(m_noPanel);
        return;
    }
    // An interactive panel without a spec has nothing to list, so it is treated like no panel.
    if (!panel->interactiveSpec()) {
        closeReview();
        showPage(m_noPanel);
        return;
    }
    if (m_findings.state().id != panel->id()) {
        // Nothing for this frame; the answers of the new panel are loaded after it.
        closeReview();
        m_builtPanelId.reset();
        showPage(m_empty);
        const QString id = panel->id();
        QPointer<InteractivePanelView> self(this);
        // The load runs from a zero-time timer. When it fires it checks that the same panel is
        // still selected and still has a spec, so a quick switch away drops the stale load; the
        // QPointer skips it if the view is gone.
        QTimer::singleShot(0, this, [self, id] {
            if (!self) {
                return;
            }
            const std::optional<PanelDefinition> now = self->m_panels.state().selectedPanel();
            if (now && now->id() == id && now->interactiveSpec()) {
                // The load changes the findings state. onFindingsChanged then finds the panel not
                // yet built and calls back here, where the ids now match and build runs.
                self->m_findings.loadPanel(id, now->title(), *now->interactiveSpec());
            }
        });
        return;
    }
    // Rebuilds when the built panel, its spec or its accent differ, or when no spec was built.
    // Otherwise only the page changes, and answers are refreshed by onFindingsChanged.
    if (m_builtPanelId != panel->id() || !m_builtSpec ||
        !panel->interactiveSpec()->isUnchangedCopyOf(*m_builtSpec) || m_accent != panel->accentColor()) {
        m_builtSpec = panel->interactiveSpec();
        build(*panel);
    }
    showPage(m_panelPage);
}

void InteractivePanelView::onFindingsChanged(const InteractiveFindingsState& next)
{
    // Swapped before any early return, so m_previous always holds the last state seen, even one
    // for another panel.
    const InteractiveFindingsState previous = std::exchange(m_previous, next);
    const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
    if (!panel || !panel->isInteractive() || next.id != panel->id()) {
        return;
    }
    // Answers for a panel not yet built, such as the load scheduled by onPanelsChanged, lead into
    // onPanelsChanged so it can build.
    if (m_builtPanelId != panel->id()) {
        onPanelsChanged();
        return;
    }
    refreshAnswers();
    if (m_autoScroll) {
        // The target is derived from the change between the previous and the new state, and the
        // scroll follows after a delay.
        if (const auto target = m_findings.autoScrollTargetFrom(previous)) {
            scheduleScroll(*target);
        }
    }
}

void InteractivePanelView::build(const PanelDefinition& panel)
{
    m_builtPanelId = panel.id();
    m_accent = panel.accentColor();
    // The header takes an 8% tint of the accent, written as ARGB hex.
    m_header->setStyleSheet(QStringLiteral("#findingsHeader { background: %1; }")
                                .arg(withAlpha(m_accent, 0.08).name(QColor::HexArgb)));
    // The header and list are built before refreshAnswers, so the new widgets and the restyled
    // Review button show the current answers at once.
    buildHeader();
    buildList(*panel.interactiveSpec());
    m_reviewButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 5px 14px;"
            " font-weight: 600; } QPushButton:disabled { background: %3; }")
            .arg(m_accent.name(), themeColor(ColorRole::findingsOnAccent).name(),
                 withAlpha(m_accent, 0.35).name(QColor::HexArgb)));
    refreshAnswers();
}

void InteractivePanelView::buildHeader()
{
    // Deletes the old header widgets. The pointers below are cleared so refreshHeader never
    // touches a deleted widget.
    while (QLayoutItem* item = m_headerLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_bars.clear();
    m_scoreLine = nullptr;
    m_reveal = nullptr;
    const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
    // Dereferences without a check: build is reached only after onPanelsChanged has seen an
    // interactive panel with a spec.
    const InteractivePanelSpec& spec = *panel->interactiveSpec();
    // Visual summary: one bar per balance at build time, and the header hides when there are none.
    // refreshHeader later fills at most this many bars.
    if (spec.displayVisualSummary) {
        for (int i = 0; i < m_findings.displayedBalances().size(); ++i) {
            auto* bar = new BalanceBar(m_header);
            m_headerLayout->addWidget(bar);
            m_bars.append(bar);
        }
        m_header->setVisible(!m_bars.isEmpty());
        return;
    }
    m_header->setVisible(true);
    auto* line = new QWidget(m_header);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    m_scoreLine = new QLabel(line);
    m_scoreLine->setTextFormat(Qt::PlainText);
    m_scoreLine->setObjectName(QStringLiteral("scoreLine"));
    m_scoreLine->setFont(pixelFont(13, QFont::Medium));
    setTextColor(m_scoreLine, m_accent);
    row->addWidget(m_scoreLine, 1);
    m_reveal = new QPushButton(AppLocalizations::of().actionRevealScore(), line);
    m_reveal->setObjectName(QStringLiteral("revealScore"));
    m_reveal->setFocusPolicy(Qt::NoFocus);
    m_reveal->setFlat(true);
    m_reveal->setFont(pixelFont(12, QFont::DemiBold));
    setTextColor(m_reveal, m_accent);
    connect(m_reveal, &QPushButton::clicked, this, [this] { m_findings.revealScore(); });
    row->addWidget(m_reveal);
    m_headerLayout->addWidget(line);
}

void InteractivePanelView::buildList(const InteractivePanelSpec& spec)
{
    // The rows take the accent of the panel they belong to.
    auto* delegate = new FindingsRowDelegate(m_accent, m_findings, m_settings, m_imageCache, this);
    // Any item that is not a finding, such as a heading or an image, makes the list follow spec
    // order. Otherwise the store's findings come grouped under their categories.
    const bool sequential = std::any_of(spec.items.begin(), spec.items.end(),
                                        [](const PanelItem& item) { return !item.as<FindingItem>(); });
    // The list is detached while the model is refilled, and reattached afterwards with the new
    // delegate.
    m_list->setModel(nullptr, nullptr);
    if (sequential) {
        m_model->setSequential(spec.items);
    } else {
        m_model->setGrouped(m_findings.findingsByCategory());
    }
    // Records which score visibility the row heights were measured under, so refreshAnswers can
    // tell when they go stale.
    m_builtScoresVisible = m_findings.scoresVisible();
    m_list->setModel(m_model, delegate);
    // The old delegate is deleted only once the list holds the new one.
    delete std::exchange(m_delegate, delegate);
}

QWidget* InteractivePanelView::buildFooter()
{
    auto* footer = new QWidget(m_panelPage);
    footer->setObjectName(QStringLiteral("findingsFooter"));
    auto* rows = new QVBoxLayout(footer);
    rows->setContentsMargins(8, 4, 8, 6);
    rows->setSpacing(2);
    const QColor ink = themeColor(ColorRole::findingsText);

    auto* first = new QHBoxLayout();
    m_rationaleButton = footerButton(QStringLiteral("rationaleButton"), footer);
    m_rationaleButton->setIcon(footerIcon(FooterIcon::info, ink));
    connect(m_rationaleButton, &QPushButton::clicked, this, &InteractivePanelView::openRationaleDialog);
    m_resetButton = footerButton(QStringLiteral("resetButton"), footer);
    m_resetButton->setIcon(footerIcon(FooterIcon::refresh, ink));
    // Clearing the answers comes back here through onFindingsChanged.
    connect(m_resetButton, &QPushButton::clicked, this, [this] { m_findings.reset(); });
    first->addWidget(m_rationaleButton);
    first->addStretch();
    first->addWidget(m_resetButton);
    rows->addLayout(first);

    auto* second = new QHBoxLayout();
    m_autoScrollButton = footerButton(QStringLiteral("autoScrollButton"), footer);
    connect(m_autoScrollButton, &QPushButton::clicked, this, [this] { setAutoScroll(!m_autoScroll); });
    m_reviewButton = footerButton(QStringLiteral("reviewButton"), footer);
    // Not flat like the other footer buttons, so it draws as the filled accent button styled in
    // build.
    m_reviewButton->setFlat(false);
    connect(m_reviewButton, &QPushButton::clicked, this, &InteractivePanelView::openReview);
    second->addWidget(m_autoScrollButton);
    second->addStretch();
    second->addWidget(m_reviewButton);
    rows->addLayout(second);
    return footer;
}

void InteractivePanelView::refreshAnswers()
{
    m_list->refreshRows();
    // Compared with the visibility at build time or at the last change, so the heights are dropped
    // once per change, not on every answer.
    if (m_findings.scoresVisible() != m_builtScoresVisible) {
        // Score badges change the height of graded rows on screen and off it.
        m_builtScoresVisible = m_findings.scoresVisible();
        m_list->forgetHeights();
    }
    refreshHeader();
    const AppLocalizations& messages = AppLocalizations::of();
    // Reset and Review are enabled only while some answer is selected.
    const bool any = m_findings.state().hasAnySelection();
    m_rationaleButton->setText(messages.clinicalRationale());
    m_resetButton->setText(messages.actionReset());
    m_resetButton->setEnabled(any);
    m_autoScrollButton->setText(messages.actionAutoScroll());
    // Drawn again only when it shows something else: not on every answer.
    const std::pair<bool, QRgb> icon{m_autoScroll, themeColor(ColorRole::findingsText).rgba()};
    if (m_autoScrollIcon != icon) {
        m_autoScrollIcon = icon;
        m_autoScrollButton->setIcon(footerIcon(m_autoScroll ? FooterIcon::checked : FooterIcon::unchecked,
                                               QColor::fromRgba(icon.second)));
    }
    m_reviewButton->setText(messages.actionReview());
    m_reviewButton->setEnabled(any);
}

void InteractivePanelView::refreshHeader()
{
    if (!m_bars.isEmpty()) {
        const QList<CategoryBalance> balances = m_findings.displayedBalances();
        // Bars are made at build time; if the count of balances has changed since, only the shared
        // count of bars is updated.
        for (int i = 0; i < m_bars.size() && i < balances.size(); ++i) {
            static_cast<BalanceBar*>(m_bars[i])->setBalance(balances[i]);
        }
        return;
    }
    // No bars and no score line: the visual summary had no balances, so the header is hidden.
    if (!m_scoreLine) {
        return;
    }
    const AppLocalizations& messages = AppLocalizations::of();
    const QString graded =
        messages.gradedCountLabel(m_findings.answeredNumericCount(), m_findings.totalNumericCount());
    const bool visible = m_findings.scoresVisible();
    if (visible) {
        // The total is rounded by wholeNumber and clamped to int, and the graded count follows
        // after a separator.
        m_scoreLine->setText(messages.gradeScoreLabel(clampedInt(InteractiveFindingsNotifier::wholeNumber(
                                                          m_findings.totalScore())),
                                                      clampedInt(m_findings.maxTotalScore())) +
                             QStringLiteral("   •   ") + graded);
    } else {
        m_scoreLine->setText(graded);
    }
    // The reveal button is shown only while scores are hidden.
    m_reveal->setVisible(!visible);
}

void InteractivePanelView::setAutoScroll(bool on)
{
    m_autoScroll = on;
    // Refreshing redraws the footer's check icon to show the new setting.
    refreshAnswers();
}

void InteractivePanelView::scheduleScroll(const QString& findingId)
{
    QPointer<InteractivePanelView> self(this);
    // Waits kScrollDelayMs on the scheduler, then, back on the UI context, scrolls only if the
    // view still exists, is visible and shows the panel page.
    Scheduler::current()
        .delay(std::chrono::milliseconds(kScrollDelayMs))
        .then(uiContext(), [self, findingId](const QFuture<void>&) {
            if (self && self->isVisible() && self->showsPanel()) {
                self->scrollTo(findingId);
            }
        });
}

void InteractivePanelView::scrollTo(const QString& findingId)
{
    const QRect rect = m_list->entryRect(m_model->rowOf(findingId));
    // An unknown id gives row -1, and a null rect from entryRect ends the scroll.
    if (rect.isNull()) {
        return;
    }
    // The row's bottom edge at the bottom of the visible area.
    const int bottom = rect.top() + rect.height();
    QScrollBar* bar = m_list->verticalScrollBar();
    // For a row with top 900 and height 60 in a 400-pixel viewport, the target is 560. Clamping
    // keeps a row near the top at 0 rather than a negative value.
    const int target = std::clamp(bottom - m_list->viewport()->height(), bar->minimum(), bar->maximum());
    m_lastScrollTarget = findingId;
    // Stopping first lets a new target take over from the current position in the middle of a
    // running animation.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void InteractivePanelView::openReview()
{
    // Only one overlay at a time, and there is nothing to review without a selection.
    if (m_overlay || !m_findings.state().hasAnySelection()) {
        return;
    }
    // Never our own window: in edit mode the click on Review gave it the focus.
    m_reviewWindow = m_reviewTarget ? m_reviewTarget() : 0;
    ReviewOverlay::Hooks hooks;
    QPointer<InteractivePanelView> self(this);
    // The hooks hold a QPointer, so a call after the view is destroyed does nothing.
    hooks.close = [self] {
        if (self) {
            self->closeReview();
        }
    };
    hooks.insert = [self](const QString& text, const SettingsState& settings) {
        if (self) {
            self->insertSummary(text, settings);
        }
    };
    m_overlay = new ReviewOverlay(m_accent, m_reviewWindow, m_findings, m_settings, std::move(hooks), this);
    // Covers the whole view; resizeEvent keeps it matched to the view's size.
    m_overlay->setGeometry(rect());
    m_overlay->show();
    m_overlay->raise();
}

void InteractivePanelView::closeReview()
{
    if (!m_overlay) {
        return;
    }
    // Later: the close may come from a click inside the overlay.
    m_overlay->hide();
    m_overlay->deleteLater();
    // Cleared at once, so openReview can open a new overlay before the old one is deleted.
    m_overlay = nullptr;
}

void InteractivePanelView::insertSummary(const QString& text, const SettingsState& settings)
{
    const NativeWindow target = m_reviewWindow;
    // 0 means Review had no window of another program to target.
    if (target == 0) {
        qbWarning(lcUi) << "No window of another program to insert the summary into";
        notify({kNoTargetNotice, NoticeKind::failure});
        return;
    }
    QPointer<InteractivePanelView> self(this);
    OutputJob job;
    // The text and pace are captured by value in the job's callbacks, so they outlive this call.
    job.text = [text] {
        return text;
    };
    job.pace = [pace = settings.outputPace()] {
        return pace;
    };
    job.into = target;
    // The second callback raises the insert-failed notice and ignores its string argument; the
    // QPointer guards against a view that is already gone.
    m_output.run(std::move(job), [self](const QString&) {
        if (self) {
            self->notify({kInsertFailedNotice, NoticeKind::failure});
        }
    });
}

void InteractivePanelView::notify(const Notice& notice)
{
    // With no callback supplied, notices are dropped.
    if (m_showNotice) {
        m_showNotice(notice);
    }
}

void InteractivePanelView::openRationaleDialog()
{
    const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
    if (!panel || !panel->interactiveSpec()) {
        return;
    }
    const InteractivePanelSpec& spec = *panel->interactiveSpec();
    const AppLocalizations& messages = AppLocalizations::of();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("rationaleDialog"));
    // Deleted when closed. open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(messages.clinicalRationale());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(messages.clinicalRationale(), dialog);
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(16, QFont::DemiBold));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    // The content is fixed at 400 pixels with the horizontal bar off, so labels wrap at that
    // width. The 420-pixel minimum leaves room for the vertical bar.
    content->setFixedWidth(400);
    auto* column = new QVBoxLayout(content);
    // The attribution and its divider appear only when the text is present and not empty.
    if (spec.attributionText && !spec.attributionText->isEmpty()) {
        auto* attribution = new QLabel(*spec.attributionText, content);
        attribution->setTextFormat(Qt::PlainText);
        attribution->setObjectName(QStringLiteral("rationaleAttribution"));
        attribution->setWordWrap(true);
        QFont italic = pixelFont(13);
        italic.setItalic(true);
        attribution->setFont(italic);
        column->addWidget(attribution);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
    }
    for (const InteractiveFinding& f : spec.findings()) {
        auto* name = new QLabel(f.testName, content);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("rationaleName"));
        name->setWordWrap(true);
        name->setFont(pixelFont(13, QFont::DemiBold));
        column->addWidget(name);
        // A missing, empty or whitespace-only rationale leaves the finding's name alone.
        const QString rationale = f.clinicalRationale.value_or(QString()).trimmed();
        if (!rationale.isEmpty()) {
            auto* text = new QLabel(rationale, content);
            text->setTextFormat(Qt::PlainText);
            text->setObjectName(QStringLiteral("rationaleText"));
            text->setWordWrap(true);
            text->setFont(pixelFont(12));
            setTextColor(text, themeColor(ColorRole::findingsQuietText));
            column->addWidget(text);
        }
    }
    column->addStretch();
    scroll->setWidget(content);
    scroll->setMinimumWidth(420);
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* close = buttons->addButton(messages.actionClose(), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("rationaleClose"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog->resize(460, 480);
    dialog->open();
}

} // namespace qb
