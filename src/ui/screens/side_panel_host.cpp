#include "ui/screens/side_panel_host.h"

#include "stores/settings_manager.h"
#include "ui/widgets/panel_card.h"
#include "utils/async.h"

#include <QEasingCurve>
#include <QLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

int roundedPixels(double value)
{
    // Half away from zero on both sides, so a panel on the left mirrors one on the right.
    return static_cast<int>(std::lround(value));
}

int interpolate(int to, int from, double value)
{
    return to + roundedPixels((from - to) * value);
}

} // namespace

int widthForPanel(RightPanel panel)
{
    switch (panel) {
    case RightPanel::none:
        return 0;
    case RightPanel::settings:
        return 480;
    case RightPanel::inspector:
        return 380;
    case RightPanel::panelBuilder:
        return 500;
    }
    return 0;
}

int minimumWindowWidth(RightPanel panel, int basePhysicalWidth, double dpiScale, int frameWidth)
{
    if (panel == RightPanel::none) {
        return SidePanelHost::kMinimumWidth;
    }
    const double base = basePhysicalWidth / dpiScale - frameWidth;
    return roundedPixels(base + std::min(widthForPanel(panel), SidePanelHost::kMinimumPanelWidth));
}

SidePanelHost::SidePanelHost(SettingsManager& settings, QWidget* mainArea, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_mainArea(mainArea)
{
    setObjectName(QStringLiteral("sidePanelHost"));
    m_mainArea->setParent(this);
    m_sideArea = new QWidget(this);
    m_sideArea->setObjectName(QStringLiteral("sidePanelSlot"));
    m_sideArea->hide();

    m_moveTimer = new QTimer(this);
    m_moveTimer->setSingleShot(true);
    m_moveTimer->setInterval(0);
    connect(m_moveTimer, &QTimer::timeout, this, &SidePanelHost::applyPendingBounds);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        if (m_onTick) {
            m_onTick(m_value);
        }
        relayout();
        // Each step reaches the window manager at once: deferred to the next turn, it waited
        // behind the paint of this one and every frame of the widening came late by a paint.
        applyPendingBounds();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (auto done = std::exchange(m_animationDone, nullptr)) {
            done->finish();
        }
    });
}

SidePanelHost::~SidePanelHost()
{
    // Whoever waits on a change hears that it ended.
    if (m_animationDone) {
        m_animationDone->finish();
    }
    for (const auto& done : std::as_const(m_keptDone)) {
        done->finish();
    }
}

InspectorSide SidePanelHost::side() const
{
    return m_settings.state().inspectorSide;
}

RightPanel SidePanelHost::expectedPanel() const
{
    // A running hide still has the panel open until its animation ends.
    return m_kept.value_or(m_busy ? m_changingTo : m_open);
}

QFuture<void> SidePanelHost::keep(RightPanel target)
{
    // A newer request replaces a kept one; both callers hear when it has run.
    m_kept = target;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_keptDone.append(done);
    return done->future();
}

void SidePanelHost::finishChange()
{
    m_busy = false;
    relayout();
    if (!m_kept) {
        return;
    }
    const RightPanel target = *std::exchange(m_kept, std::nullopt);
    const auto waiting = std::exchange(m_keptDone, {});
    QFuture<void> run = readyFuture();
    if (target != m_open) {
        run = target == RightPanel::none ? hideRightPanel() : showRightPanel(target);
    }
    run.then(this, [waiting](QFuture<void>) {
        for (const auto& done : waiting) {
            done->finish();
        }
    });
}

QFuture<void> SidePanelHost::showRightPanel(RightPanel panel)
{
    if (m_busy) {
        return keep(expectedPanel() == panel ? RightPanel::none : panel);
    }
    if (panel == RightPanel::none || panel == m_open) {
        return hideRightPanel();
    }
    if (m_open != RightPanel::none) {
        return swapRightPanel(panel);
    }
    m_busy = true;
    m_changingTo = panel;
    refreshBasePhysicalWidth();
    const InspectorSide from = side();
    const double dpi = WindowHelper::getDpiScale();
    const WindowBounds bounds = WindowHelper::getWindowBounds();
    m_home = bounds;
    m_home->width = m_baseWidth;
    m_settled.reset();

    const double extra = widthForPanel(panel) * dpi;
    const int base = m_baseWidth;

    m_value = 0;
    m_sideShown = true;
    m_sideWidth = widthForPanel(panel);
    setOpen(panel);
    relayout();
    // Growing to the left, the window's old pixels stay against its right edge until it draws the
    // new size, so the column does not move in between.
    WindowHelper::anchorContents(from == InspectorSide::left);

    return animate(true,
                   [this, extra, base, bounds, from](double value) {
                       const int w = roundedPixels(extra * value);
                       const int x = from == InspectorSide::left ? bounds.x - w : bounds.x;
                       deferSetBounds(x, bounds.y, base + w, bounds.height);
                   })
        .then(this, [this](QFuture<void>) {
            applyPendingBounds();
            WindowHelper::anchorContents(false);
            // What the window manager made of the last move is where closing starts from.
            m_settled = WindowHelper::getWindowBounds();
            updateMinimumWindowSize();
            finishChange();
        });
}

QFuture<void> SidePanelHost::hideRightPanel()
{
    if (m_busy) {
        return keep(RightPanel::none);
    }
    if (m_open == RightPanel::none) {
        return readyFuture();
    }
    m_busy = true;
    m_changingTo = RightPanel::none;
    const InspectorSide from = side();
    const double dpi = WindowHelper::getDpiScale();
    const WindowBounds bounds = WindowHelper::getWindowBounds();
    const int base = m_baseWidth;
    const int extra = std::max(0, bounds.width - base);

    WindowBounds target{bounds.height, base, from == InspectorSide::left ? bounds.x + extra : bounds.x,
                        bounds.y};
    if (m_home && m_settled && bounds == *m_settled) {
        target = *m_home;
    }
    m_home.reset();
    m_settled.reset();

    // The window may shrink only once its minimum allows it.
    setMinimumWindowSize(kMinimumWidth, kMinimumHeight);
    m_sideWidth = extra / dpi;
    m_value = 1;
    relayout();
    WindowHelper::anchorContents(from == InspectorSide::left);

    return animate(false,
                   [this, bounds, target](double value) {
                       deferSetBounds(interpolate(target.x, bounds.x, value),
                                      interpolate(target.y, bounds.y, value),
                                      interpolate(target.width, bounds.width, value),
                                      interpolate(target.height, bounds.height, value));
                   })
        .then(this, [this](QFuture<void>) {
            applyPendingBounds();
            WindowHelper::anchorContents(false);
            m_sideShown = false;
            m_sideWidth = 0;
            setOpen(RightPanel::none);
            finishChange();
        });
}

QFuture<void> SidePanelHost::swapRightPanel(RightPanel panel)
{
    m_busy = true;
    m_changingTo = panel;
    const InspectorSide from = side();
    if (std::abs(widthForPanel(m_open) - widthForPanel(panel)) >= 1) {
        const WindowBounds target = targetBounds(panel, from);
        setMinimumWindowSize(kMinimumWidth, kMinimumHeight);
        m_sideWidth = widthForPanel(panel);
        setOpen(panel);
        // A swap resizes at once, without animation and without waiting for the next turn.
        m_moveTimer->stop();
        m_moveScheduled = false;
        WindowHelper::setBounds(target.x, target.y, target.width, target.height);
        m_value = 1;
        m_settled = WindowHelper::getWindowBounds();
    } else {
        setOpen(panel);
    }
    updateMinimumWindowSize();
    finishChange();
    return readyFuture();
}

WindowBounds SidePanelHost::targetBounds(RightPanel panel, InspectorSide from) const
{
    const WindowBounds bounds = WindowHelper::getWindowBounds();
    const double dpi = WindowHelper::getDpiScale();
    const int width = roundedPixels(m_baseWidth + widthForPanel(panel) * dpi);
    const int x = from == InspectorSide::left ? bounds.x + bounds.width - width : bounds.x;
    return {bounds.height, width, x, bounds.y};
}

void SidePanelHost::updateMinimumWindowSize()
{
    if (m_open == RightPanel::none) {
        setMinimumWindowSize(kMinimumWidth, kMinimumHeight);
        return;
    }
    setMinimumWindowSize(
        minimumWindowWidth(m_open, m_baseWidth, WindowHelper::getDpiScale(), m_baseFrameWidth),
        kMinimumHeight);
}

void SidePanelHost::setMinimumWindowSize(int width, int height)
{
    QWidget* top = window();
    // On the window itself: QWidget::setMinimumSize would also resize the window to the widget's
    // idea of its size, which lags behind the moves just asked of the window manager.
    if (QWindow* handle = top->windowHandle()) {
        handle->setMinimumSize(QSize(width, height));
    } else {
        top->setMinimumSize(width, height);
    }
}

QSize SidePanelHost::minimumWindowSize() const
{
    const QWidget* top = window();
    return top->windowHandle() ? top->windowHandle()->minimumSize() : top->minimumSize();
}

void SidePanelHost::refreshBasePhysicalWidth()
{
    if (m_open == RightPanel::none) {
        m_baseWidth = WindowHelper::getWindowBounds().width;
        // At rest the outer width and the inside differ by the frame alone.
        const int inside = roundedPixels(window()->width() * WindowHelper::getDpiScale());
        m_baseFrameWidth = std::max(0, roundedPixels((m_baseWidth - inside) / WindowHelper::getDpiScale()));
    }
}

void SidePanelHost::deferSetBounds(int x, int y, int width, int height)
{
    m_pendingBounds = {height, width, x, y};
    if (!m_moveScheduled) {
        m_moveScheduled = true;
        m_moveTimer->start();
    }
}

void SidePanelHost::applyPendingBounds()
{
    if (!m_moveScheduled) {
        return;
    }
    m_moveScheduled = false;
    m_moveTimer->stop();
    WindowHelper::setBounds(m_pendingBounds.x, m_pendingBounds.y, m_pendingBounds.width,
                            m_pendingBounds.height);
}

QFuture<void> SidePanelHost::animate(bool forward, std::function<void(double)> onTick)
{
    m_animation->stop();
    if (m_animationDone) {
        m_animationDone->finish();
    }
    m_animationDone = std::make_shared<QPromise<void>>();
    m_animationDone->start();
    QFuture<void> done = m_animationDone->future();
    m_onTick = std::move(onTick);
    m_animation->setEasingCurve(forward ? QEasingCurve::OutQuart : QEasingCurve::InQuart);
    m_animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->start();
    // The first frame at once: the window starts to change with the click, not a frame of the
    // animation timer and a paint later.
    m_animation->setCurrentTime(forward ? kFirstFrameMs : kAnimationMs - kFirstFrameMs);
    applyPendingBounds();
    return done.then(this, [this](QFuture<void>) { m_onTick = nullptr; });
}

void SidePanelHost::setOpen(RightPanel panel)
{
    if (m_open == panel && (panel == RightPanel::none) == (m_card == nullptr)) {
        return;
    }
    m_open = panel;
    if (m_card) {
        m_card->deleteLater();
        m_card->hide();
        m_card = nullptr;
    }
    if (panel != RightPanel::none) {
        if (m_preparedCard && m_preparedPanel == panel) {
            m_card = m_preparedCard;
            m_content = m_preparedContent;
            m_preparedCard = nullptr;
            m_preparedContent = nullptr;
            m_preparedPanel = RightPanel::none;
        } else {
            m_card = buildCard(panel, m_content);
        }
        m_card->show();
    } else {
        m_content = nullptr;
    }
    Q_EMIT openPanelChanged(panel);
}

QWidget* SidePanelHost::buildCard(RightPanel panel, QPointer<QWidget>& content)
{
    auto* card = new PanelCard(true, m_sideArea);
    card->setObjectName(QStringLiteral("sidePanelCard"));
    content = m_factory ? m_factory(panel, card) : nullptr;
    if (content) {
        card->contentLayout()->addWidget(content);
    }
    return card;
}

void SidePanelHost::prepare(RightPanel panel)
{
    if (panel == RightPanel::none || panel == m_open || isPrepared(panel)) {
        return;
    }
    if (m_preparedCard) {
        delete m_preparedCard.data();
    }
    QWidget* card = buildCard(panel, m_preparedContent);
    card->hide();
    // Styled and laid out now at the size it opens at: the first show of a new tree of widgets
    // polishes each of them, which costs as much as building them.
    card->ensurePolished();
    card->setGeometry(0, 0, widthForPanel(panel), std::max(height(), kMinimumHeight));
    if (QLayout* layout = card->layout()) {
        layout->activate();
    }
    // Drawn once off screen: the first paint of a new tree lays out its texts and fills the
    // caches of glyphs and styled frames, a frame too long in the middle of the widening.
    const qreal ratio = devicePixelRatioF();
    QPixmap warm(card->size() * ratio);
    warm.setDevicePixelRatio(ratio);
    card->render(&warm);
    m_preparedCard = card;
    m_preparedPanel = panel;
}

bool SidePanelHost::isPrepared(RightPanel panel) const
{
    return m_preparedCard && m_preparedPanel == panel;
}

void SidePanelHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SidePanelHost::relayout()
{
    const int available = width();
    int main = available;
    if (!m_sideShown || m_mainWidth == 0) {
        m_mainWidth = available;
    } else {
        main = std::min(m_mainWidth, available);
    }
    int sideWidth = 0;
    if (m_sideShown) {
        sideWidth = m_busy ? roundedPixels(m_sideWidth * m_value) : std::max(0, available - main);
        sideWidth = std::min(sideWidth, std::max(0, available - main));
    }
    // Read at every layout: the settings panel may change the side.
    const bool left = side() == InspectorSide::left;
    const int mainX = left ? sideWidth : 0;
    m_mainArea->setGeometry(mainX, 0, main, height());
    m_sideArea->setVisible(m_sideShown);
    if (!m_sideShown) {
        return;
    }
    m_sideArea->setGeometry(left ? 0 : main, 0, sideWidth, height());
    if (m_card) {
        // While the window grows, the panel keeps its full width against the column and the
        // side area clips it.
        const int cardWidth = m_busy ? std::max(sideWidth, roundedPixels(m_sideWidth)) : sideWidth;
        m_card->setGeometry(left ? sideWidth - cardWidth : 0, 0, cardWidth, height());
    }
}

} // namespace qb
