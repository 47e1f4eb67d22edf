#pragma once

#include "models/inspector_side.h"
#include "platform/window_helper.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QVariantAnimation;

namespace qb {

class SettingsManager;

// The side panel open beside the column.
enum class RightPanel
{
    none,
    settings,
    inspector,
    panelBuilder,
};

// The panel's width in logical pixels.
int widthForPanel(RightPanel panel);

// The smallest width the window may be given with that panel open, in logical pixels. The base
// width is the window's outer width in physical pixels, its frame included, while the window
// manager's minimum is for the inside: the frame's width (left and right, logical) comes off.
int minimumWindowWidth(RightPanel panel, int basePhysicalWidth, double dpiScale, int frameWidth);

// The row of the main column and at most one side panel. The window itself grows by the panel's
// width on the side chosen in the settings, in a short animation, so the column never moves or
// changes size; it shrinks back when the panel closes.
class SidePanelHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 160;
    // One frame of the animation timer.
    static constexpr int kFirstFrameMs = 16;
    // The window's minimum size without a side panel, logical pixels.
    static constexpr int kMinimumWidth = 389;
    static constexpr int kMinimumHeight = 740;
    // How much of a side panel the window keeps at its minimum width.
    static constexpr int kMinimumPanelWidth = 320;

    // Builds the content of an opened panel's card; it lives while that panel is open.
    using ContentFactory = std::function<QWidget*(RightPanel panel, QWidget* parent)>;

    SidePanelHost(SettingsManager& settings, QWidget* mainArea, QWidget* parent = nullptr);
    ~SidePanelHost() override;

    void setContentFactory(ContentFactory factory) { m_factory = std::move(factory); }

    // Builds the panel's card and content ahead of time, hidden, so that opening it later starts
    // the widening at once instead of after the build. Kept until that panel opens; nothing when
    // one is kept already or the panel is open.
    void prepare(RightPanel panel);
    bool isPrepared(RightPanel panel) const;

    // Opens the panel, closes it when it is the open one, or swaps to it. Asked while another
    // change runs, the request is kept (only the latest) and runs when that one ends; the future
    // finishes when the request has run.
    QFuture<void> showRightPanel(RightPanel panel);
    QFuture<void> hideRightPanel();

    RightPanel openPanel() const { return m_open; }
    // The panel that will be open once the running change and the kept request have run.
    RightPanel expectedPanel() const;
    bool isBusy() const { return m_busy; }
    // The open panel's content, null without one.
    QWidget* content() const { return m_content; }

    // The window's width in physical pixels without a side panel.
    int basePhysicalWidth() const { return m_baseWidth; }
    void refreshBasePhysicalWidth();
    // The window's bounds with that panel open, physical pixels.
    WindowBounds targetBounds(RightPanel panel, InspectorSide from) const;
    void updateMinimumWindowSize();
    // The minimum size the window manager is given for the window, logical pixels.
    QSize minimumWindowSize() const;
    // Moves the window at the next turn of the event loop, to the latest bounds asked for.
    void deferSetBounds(int x, int y, int width, int height);

Q_SIGNALS:
    void openPanelChanged(qb::RightPanel panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFuture<void> swapRightPanel(RightPanel panel);
    QFuture<void> keep(RightPanel target);
    void finishChange();
    void setOpen(RightPanel panel);
    // A new card for the panel, with its content from the factory.
    QWidget* buildCard(RightPanel panel, QPointer<QWidget>& content);
    void setMinimumWindowSize(int width, int height);
    // Runs the animation in one direction, calling onTick with each value.
    QFuture<void> animate(bool forward, std::function<void(double)> onTick);
    void applyPendingBounds();
    InspectorSide side() const;
    void relayout();

    SettingsManager& m_settings;
    ContentFactory m_factory;
    QWidget* m_mainArea;
    QWidget* m_sideArea;
    QWidget* m_card = nullptr;
    QPointer<QWidget> m_content;
    // A card built by prepare(), hidden until its panel opens.
    RightPanel m_preparedPanel = RightPanel::none;
    QPointer<QWidget> m_preparedCard;
    QPointer<QWidget> m_preparedContent;

    RightPanel m_open = RightPanel::none;
    bool m_sideShown = false;
    double m_sideWidth = 0;
    bool m_busy = false;
    // Where the running change ends.
    RightPanel m_changingTo = RightPanel::none;
    int m_baseWidth = 0;
    // The window frame's width (left and right) beside the base width, logical pixels.
    int m_baseFrameWidth = 0;
    int m_mainWidth = 0;
    double m_value = 0;

    WindowBounds m_pendingBounds;
    bool m_moveScheduled = false;
    QTimer* m_moveTimer;
    QVariantAnimation* m_animation;
    std::function<void(double)> m_onTick;
    std::shared_ptr<QPromise<void>> m_animationDone;

    // Where the window was before the panel opened, and where it was once the panel had opened:
    // while nobody has moved it since, closing returns it exactly to where it was, whatever the
    // window manager made of the moves in between.
    std::optional<WindowBounds> m_home;
    std::optional<WindowBounds> m_settled;

    // The latest request made while a change ran, as the panel to end with.
    std::optional<RightPanel> m_kept;
    QList<std::shared_ptr<QPromise<void>>> m_keptDone;
};

} // namespace qb
