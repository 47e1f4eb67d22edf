/*
 * The panel tab bar: it builds one PanelPill per panel from the panels store, lays the tabs out in
 * wrapping rows, and draws them all in one PanelPillRows widget, which also maps presses, moves
 * and tooltips to the tab under the pointer. rebuild runs when the drawn panels, the tab scale or
 * the language change. It reuses tabs by id, lays them out and, when the count or scale changed,
 * drops the old measure and schedules a new one. measure records the rows' height, and updateArea
 * turns it into a target height, collapsed to one row or expanded, animating the height and the
 * chevron once the bar has been drawn. heightForWidth lets the column's layout size the bar before
 * its first frame.
 */
#include "ui/widgets/panel_navigation_bar.h"

#include "ui/theme/app_theme.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/widgets/shown_text.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr int kPillRadius = 7;
// Padding left and right of a title inside its tab, also taken twice off the width the title is
// elided to.
constexpr int kPillTextInset = 8;
// Length of a tab's colour fade.
constexpr int kFadeMs = 200;

// The downward chevron in its rounded box, turned by the bar while expanded.
class ChevronButton : public QAbstractButton
{
public:
    explicit ChevronButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("navChevron"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // 28 by 14 fills the 14-pixel strip; the 27 by 13 box drawn in paintEvent fits inside it.
        setFixedSize(28, 14);
    }
    // Half turns: 0.5 points up.
    void setTurn(double turn)
    {
        m_turn = turn;
        // Called on each step of the bar's turn animation, so each step repaints.
        update();
    }
    double turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // Rotates about the centre: turn 0.5 is 180 degrees and flips the downward chevron to
        // point up, while 0 leaves it pointing down.
        p.rotate(m_turn * 360.0);
        // Centred on the origin, so after the translate to (14, 7) its edges fall at 0.5 and 27.5,
        // the middles of pixels, and the 1-pixel border stays sharp.
        const QRectF box(-13.5, -6.5, 27, 13);
        p.setPen(QPen(themeColor(ColorRole::hairline), 1));
        p.setBrush(themeColor(ColorRole::surface));
        p.drawRoundedRect(box, 7, 7);
        QPen arrow(themeColor(ColorRole::idleIcon), 1.5);
        arrow.setCapStyle(Qt::RoundCap);
        arrow.setJoinStyle(Qt::RoundJoin);
        p.setPen(arrow);
        p.setBrush(Qt::NoBrush);
        // A 12-pixel chevron pointing down.
        const QPointF points[] = {{-4, -2}, {0, 2}, {4, -2}};
        p.drawPolyline(points, 3);
    }

private:
    // Starts at 0.5 like the bar's m_chevronTurn, so a bar that starts expanded has no turn to
    // animate.
    double m_turn = 0.5;
};

// What the tabs draw of the panel state. Lists that share their data are equal at once, so the
// many changes of the state that leave the panels alone cost nothing here, however many there are.
struct DrawnTabs
{
    QList<PanelDefinition> panels;
    std::optional<QString> selectedPanelId;

    bool operator==(const DrawnTabs& other) const
    {
        // Cheap checks first: a different selection or count settles it without looking at any
        // panel.
        if (selectedPanelId != other.selectedPanelId || panels.size() != other.panels.size()) {
            return false;
        }
        if (panels.constData() == other.panels.constData()) {
            return true;
        }
        // Compares only id, title, accent and kind, so a change to any other field of a panel is
        // not counted as a change here.
        return std::equal(panels.begin(), panels.end(), other.panels.begin(),
                          [](const PanelDefinition& a, const PanelDefinition& b) {
                              return a.id() == b.id() && a.title() == b.title() &&
                                     a.accentHex() == b.accentHex() && a.kind() == b.kind();
                          });
    }
};

// The 1-pixel line under the tabs.
class BottomLine : public QWidget
{
public:
    // height is the widget's fixed height and lineY the row of its line: the bar uses (1, 0) for
    // the plain line and (14, 6) for the strip that carries the chevron, with the line through its
    // middle.
    BottomLine(int height, int lineY, QWidget* parent) : QWidget(parent), m_lineY(lineY)
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, m_lineY, width(), 1), themeColor(ColorRole::hairline));
    }

private:
    int m_lineY;
};

} // namespace

// The rows of tabs: one widget that draws the tabs the bar laid out and turns presses on them into
// clicks, the way a button would.
class PanelPillRows : public QWidget
{
public:
    explicit PanelPillRows(PanelNavigationBar& bar);

    const QFont& pillFont() const { return m_font; }
    // A tab about to be deleted is no longer the pressed one.
    void forget(const PanelPill* pill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setDown(PanelPill* pill, bool down);

    PanelNavigationBar& m_bar;
    QFont m_font;
    // The tab the left button went down on, until release; forget clears it when that tab is
    // destroyed.
    PanelPill* m_pressed = nullptr;
};

// The base tab is 80 by 25; at scale 1.25 that is 100 by 31.25, rounded to 100 by 31.
QSize panelPillSize(double scale)
{
    // std::round rounds halves away from zero.
    return QSize(static_cast<int>(std::round(80 * scale)), static_cast<int>(std::round(25 * scale)));
}

// Interactive panels are tinted with their accent, the selected one with higher values passed to
// withAlpha (0.22 and 0.70 against 0.08 and 0.35); other panels take the theme's tab colours.
PillColors panelPillColors(bool selected, bool interactive, const QColor& accent)
{
    if (interactive) {
        return selected ? PillColors{withAlpha(accent, 0.22), withAlpha(accent, 0.70)}
                        : PillColors{withAlpha(accent, 0.08), withAlpha(accent, 0.35)};
    }
    return selected
               ? PillColors{themeColor(ColorRole::tabSelectedFill), themeColor(ColorRole::tabSelectedBorder)}
               : PillColors{themeColor(ColorRole::tabFill), themeColor(ColorRole::tabBorder)};
}

PanelPill::PanelPill(PanelNavigationBar& bar, const QString& panelId) : m_bar(bar), m_panelId(panelId) {}

PanelPill::~PanelPill()
{
    // Clears the rows' pressed pointer if it is this tab. The bar's destructor empties m_pills
    // first, so m_area still exists here.
    m_bar.m_area->forget(this);
}

void PanelPill::setPanel(const PanelDefinition& panel, bool selected, QSize size)
{
    // The elided title depends on both title and width, so a change of either invalidates it;
    // shownTitle makes it again when next drawn.
    if (panel.title() != m_title || size != m_geometry.size()) {
        m_title = panel.title();
        m_shownTitleValid = false;
    }
    m_geometry.setSize(size);
    m_selected = selected;
    // An unchanged look costs nothing; a change of selection or accent fades.
    fadeTo(panelPillColors(selected, panel.isInteractive(), panel.accentColor()));
}

void PanelPill::fadeTo(const PillColors& next)
{
    // No target yet means a new tab: it takes its colours at once, without a fade.
    if (!m_target.fill.isValid()) {
        m_target = m_shown = next;
        return;
    }
    if (next == m_target) {
        return;
    }
    // Starts from the colours shown now, so a fade interrupted halfway carries on from where it
    // is.
    m_from = m_shown;
    m_target = next;
    // The animation is owned by the tab through the unique_ptr, so the lambda capturing this dies
    // with the tab.
    if (!m_fade) {
        m_fade = std::make_unique<QVariantAnimation>();
        m_fade->setDuration(kFadeMs);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        QObject::connect(m_fade.get(), &QVariantAnimation::valueChanged, [this](const QVariant& v) {
            const double t = v.toDouble();
            m_shown = {blend(m_from.fill, m_target.fill, t), blend(m_from.border, m_target.border, t)};
            // Repaints only this tab's rectangle.
            m_bar.repaintPill(*this);
        });
    }
    // Restarts at 0, so the blend runs its full kFadeMs from m_from.
    m_fade->stop();
    m_fade->start();
}

QString PanelPill::shownTitle() const
{
    // Elided with the rows' font to the tab's width less both insets: an 80-pixel tab leaves 64
    // pixels for the title, and a tab narrower than the insets leaves 0.
    if (!m_shownTitleValid) {
        m_shownTitle =
            QFontMetrics(m_bar.m_area->pillFont())
                .elidedText(m_title, Qt::ElideRight, std::max(0, m_geometry.width() - 2 * kPillTextInset));
        m_shownTitleValid = true;
    }
    return m_shownTitle;
}

void PanelPill::click()
{
    // Selecting may rebuild the tabs and delete this one: nothing of it is used after.
    m_bar.selectPanel(m_panelId);
}

PanelPillRows::PanelPillRows(PanelNavigationBar& bar) : QWidget(&bar), m_bar(bar)
{
    setObjectName(QStringLiteral("navRows"));
    // The pointer's shape follows the tab under it.
    setMouseTracking(true);
    m_font = pixelFont(11.5, QFont::DemiBold);
    // Takes the families of the widget's own font, keeping the size and weight given to pixelFont.
    m_font.setFamilies(font().families());
}

void PanelPillRows::forget(const PanelPill* pill)
{
    if (m_pressed == pill) {
        m_pressed = nullptr;
    }
}

void PanelPillRows::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    const QRect exposed = event->rect();
    // Only the run of tabs meeting the exposed rectangle is visited; each is still checked, as a
    // run can span whole rows that the rectangle meets only in part.
    const auto [first, last] = m_bar.pillRange(exposed);
    for (qsizetype i = first; i < last; ++i) {
        const PanelPill& pill = *m_bar.m_pills[i];
        if (!pill.geometry().intersects(exposed)) {
            continue;
        }
        p.save();
        // Each tab draws inside its own rectangle only, as a widget of its own would.
        p.setClipRect(pill.geometry());
        p.translate(pill.pos());
        const QRect rect(QPoint(0, 0), pill.size());
        // Inset by half a pixel so the 1-pixel border lies on pixel centres, inside the clip.
        const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = pill.m_shown.fill;
        if (pill.isDown()) {
            fill = fill.darker(108);
        }
        p.setPen(QPen(pill.m_shown.border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, kPillRadius, kPillRadius);
        p.setPen(themeColor(ColorRole::tabTitle));
        p.drawText(rect.adjusted(kPillTextInset, 0, -kPillTextInset, 0), Qt::AlignCenter, pill.shownTitle());
        p.restore();
    }
}

void PanelPillRows::setDown(PanelPill* pill, bool down)
{
    if (pill->m_down != down) {
        pill->m_down = down;
        m_bar.repaintPill(*pill);
    }
}

void PanelPillRows::mousePressEvent(QMouseEvent* event)
{
    // Only the left button on a tab starts a press; anything else is ignored so it can reach the
    // parent.
    PanelPill* pill = event->button() == Qt::LeftButton ? m_bar.pillAt(event->position().toPoint()) : nullptr;
    if (!pill) {
        event->ignore();
        return;
    }
    m_pressed = pill;
    setDown(pill, true);
}

void PanelPillRows::mouseMoveEvent(QMouseEvent* event)
{
    // Runs on every move, pressed or not, because mouse tracking is on.
    PanelPill* under = m_bar.pillAt(event->position().toPoint());
    if (under) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    if (m_pressed) {
        // As a button: pressed while the pointer is on it, released when it leaves.
        setDown(m_pressed, under == m_pressed);
    } else {
        // With nothing pressed the move is ignored so it can propagate.
        event->ignore();
    }
}

void PanelPillRows::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    PanelPill* pill = m_pressed;
    // Cleared before click, which may rebuild the tabs and delete this one.
    m_pressed = nullptr;
    // A click needs the pointer still on the tab at release: leaving it cleared m_down in
    // mouseMoveEvent, so a release elsewhere selects nothing.
    const bool clicked = pill->isDown();
    setDown(pill, false);
    if (clicked) {
        pill->click();
    }
}

bool PanelPillRows::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const PanelPill* pill = m_bar.pillAt(help->pos());
        if (pill && !pill->title().isEmpty()) {
            // The tab's rectangle makes the tooltip hide once the pointer leaves that tab.
            QToolTip::showText(help->globalPos(), dataToolTip(pill->title()), this, pill->geometry());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Reported handled either way, so the default tooltip handling never runs for the rows.
        return true;
    }
    return QWidget::event(event);
}

PanelNavigationBar::PanelNavigationBar(PanelsStore& panels, SettingsManager& settings, QWidget* parent)
    : QWidget(parent), m_panelsStore(panels), m_settings(settings)
{
    setObjectName(QStringLiteral("panelNavigationBar"));
    // Preferred, not fixed: the height comes from heightForWidth, and a fixed policy would cap it
    // at the size hint of the width the bar had before.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Placed by the bar itself (placeChildren): the area clips the rows below the first when
    // collapsed.
    m_area = new PanelPillRows(*this);

    // Shown instead of the rows when there are no panels; heightForWidth and placeChildren use its
    // fixed 40-pixel height.
    m_empty = new QLabel(this);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setObjectName(QStringLiteral("navEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFixedHeight(40);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::tabsEmptyText)));

    // The line shown while the tabs fit in one row.
    m_line = new BottomLine(1, 0, this);
    m_line->setObjectName(QStringLiteral("navLine"));

    // The strip shown instead of m_line once the rows need more than one line: its line runs
    // through row 6, with the chevron centred on it.
    m_chevronStrip = new BottomLine(14, 6, this);
    m_chevronStrip->setObjectName(QStringLiteral("navChevronStrip"));
    auto* chevron = new ChevronButton(m_chevronStrip);
    m_chevron = chevron;
    auto* stripLayout = new QHBoxLayout(m_chevronStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(chevron, 0, Qt::AlignCenter);
    connect(chevron, &QAbstractButton::clicked, this, &PanelNavigationBar::toggleExpanded);

    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setDuration(kAnimationMs);
    m_heightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Each step changes the bar's height for its layout and moves the line or strip down with
        // the rows' bottom.
        m_areaHeight = v.toInt();
        updateGeometry();
        placeChildren();
    });

    m_turnAnimation = new QVariantAnimation(this);
    m_turnAnimation->setDuration(kAnimationMs);
    m_turnAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_turnAnimation, &QVariantAnimation::valueChanged, this,
            [chevron](const QVariant& v) { chevron->setTurn(v.toDouble()); });

    // Panels compare without their kind, so the tabs watch what they draw themselves.
    m_panelsStore.select(
        this,
        [](const PanelsState& s) {
            // Copying the list shares the store's data, so DrawnTabs compares at once when nothing
            // changed.
            return DrawnTabs{s.panels, s.selectedPanelId};
        },
        [this](const DrawnTabs&) { rebuild(); });
    m_settings.select(
        this, [](const SettingsState& s) { return s.navPillScale; }, [this](double) { rebuild(); });
    // Rebuilds so the empty-state text follows the language.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &PanelNavigationBar::rebuild);
    // Builds at once so the first heightForWidth already has the tabs.
    rebuild();
}

double PanelNavigationBar::scale() const
{
    return m_settings.state().navPillScale;
}

double PanelNavigationBar::singleRowLimit() const
{
    // At scale 1 this is 25 + 12 = 37: above one row's 25 + 2 * 4 = 33 and below two rows' 25 + 4
    // + 25 + 8 = 62.
    return scale() * 25 + 12;
}

PanelNavigationBar::~PanelNavigationBar()
{
    // The tabs go while the rows they were drawn in still exist.
    m_pills.clear();
}

bool PanelNavigationBar::hasChevron() const
{
    // Before the first measure m_measuredHeight is 0, so there is no chevron until the rows are
    // found taller than one row.
    return !m_pills.empty() && m_measuredHeight > singleRowLimit();
}

void PanelNavigationBar::toggleExpanded()
{
    m_expanded = !m_expanded;
    // Picks the new target height and turns the chevron.
    updateArea();
}

QList<PanelPill*> PanelNavigationBar::pills() const
{
    QList<PanelPill*> all;
    all.reserve(static_cast<qsizetype>(m_pills.size()));
    for (const auto& pill : m_pills) {
        all.append(pill.get());
    }
    return all;
}

void PanelNavigationBar::selectPanel(const QString& panelId)
{
    // By value: the store may replace the tab that holds the id.
    m_panelsStore.selectPanel(panelId);
}

void PanelNavigationBar::repaintPill(const PanelPill& pill)
{
    m_area->update(pill.geometry());
}

void PanelNavigationBar::rebuild()
{
    const PanelsState& state = m_panelsStore.state();
    const double s = scale();
    // Only a change of count or scale can change the rows' height at a given width, so only then
    // is the measure dropped and redone; a selection or title change keeps it, and width changes
    // go through resizeEvent.
    if (state.panels.size() != m_lastCount || s != m_lastScale) {
        m_lastCount = static_cast<int>(state.panels.size());
        m_lastScale = s;
        m_measuredHeight = 0;
        scheduleMeasure();
    }

    // Pills are kept by panel id so that a change of selection animates instead of redrawing.
    QHash<QString, qsizetype> byId;
    byId.reserve(static_cast<qsizetype>(m_pills.size()));
    for (qsizetype i = static_cast<qsizetype>(m_pills.size()) - 1; i >= 0; --i) {
        // The first tab of an id is the one reused, should a file hold an id twice.
        byId.insert(m_pills[i]->panelId(), i);
    }
    const QSize size = panelPillSize(s);
    std::vector<std::unique_ptr<PanelPill>> next;
    next.reserve(static_cast<size_t>(state.panels.size()));
    for (const PanelDefinition& panel : state.panels) {
        std::unique_ptr<PanelPill> pill;
        if (const auto found = byId.constFind(panel.id()); found != byId.constEnd()) {
            // Moved out and removed from byId, so a second panel with the same id gets a new tab.
            pill = std::move(m_pills[*found]);
            byId.erase(found);
        } else {
            pill = std::make_unique<PanelPill>(*this, panel.id());
        }
        pill->setPanel(panel, state.selectedPanelId == panel.id(), size);
        next.push_back(std::move(pill));
    }
    // Tabs left behind in the old list are destroyed here, each clearing itself from the rows'
    // pressed pointer.
    m_pills = std::move(next);

    m_empty->setText(AppLocalizations::of().noPanelsEmptyState());
    m_empty->setVisible(m_pills.empty());
    m_area->setVisible(!m_pills.empty());
    layoutPills();
    // Before the first frame the height is measured at once so that frame shows the right rows;
    // later measures wait for the next turn of the event loop.
    if (!m_drawn) {
        measure();
    }
    updateArea();
    m_area->update();
}

void PanelNavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Compared with a half-pixel tolerance, so only a real change of width measures again.
    const double available = width() - 2 * kSideMargin;
    // The tabs are laid out again on every resize, so drawing and hit-testing match the new width
    // before the measure.
    layoutPills();
    if (std::abs(available - m_lastWidth) > 0.5) {
        m_lastWidth = available;
        if (m_drawn) {
            scheduleMeasure();
        } else {
            measure();
        }
    }
    placeChildren();
    m_area->update();
}

void PanelNavigationBar::paintEvent(QPaintEvent*)
{
    // The bar draws nothing itself; its first paint is its first frame.
    m_drawn = true;
}

int PanelNavigationBar::naturalAreaHeight(int width) const
{
    if (m_pills.empty()) {
        return 0;
    }
    // Every tab of a build has one size, so the rows follow from how many fit in one.
    const QSize pill = m_pills.front()->size();
    const int available = width - 2 * kSideMargin;
    // Tabs per row: one, plus each further tab that fits with its spacing; 200 pixels with
    // 80-pixel tabs gives 1 + (200 - 80) / 84 = 2.
    const int perRow =
        available < pill.width() ? 1 : 1 + (available - pill.width()) / (pill.width() + kSpacing);
    const auto count = static_cast<int>(m_pills.size());
    // Rounded up: 5 tabs at 2 per row make 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    // Three 25-pixel rows take 75 + 2 * 4 + 2 * 4 = 91.
    return rows * pill.height() + (rows - 1) * kSpacing + 2 * kVerticalMargin;
}

int PanelNavigationBar::collapsedAreaHeight() const
{
    // One row and its margins: at scale 1, 25 + 8 = 33.
    return static_cast<int>(std::round(scale() * 25 + 2 * kVerticalMargin));
}

int PanelNavigationBar::heightForWidth(int width) const
{
    if (m_pills.empty()) {
        // The empty label above the line: 40 + 1 = 41.
        return m_empty->height() + m_line->height();
    }
    // At the bar's own width, once a target exists, the answer is the height drawn now, so the
    // layout follows the animation step by step.
    if (width == this->width() && m_targetAreaHeight != 0) {
        return m_areaHeight + (hasChevron() ? m_chevronStrip->height() : m_line->height());
    }
    const int natural = naturalAreaHeight(width);
    const bool rows = natural > singleRowLimit();
    // At any other width the rows are worked out afresh, collapsed to one row unless expanded.
    const int area = rows && !m_expanded ? collapsedAreaHeight() : natural;
    return area + (rows ? m_chevronStrip->height() : m_line->height());
}

QSize PanelNavigationBar::sizeHint() const
{
    // As narrow as one tab and its margins: at scale 1, 8 + 80 + 8 = 96.
    return {2 * kSideMargin + panelPillSize(scale()).width(), heightForWidth(width())};
}

QSize PanelNavigationBar::minimumSizeHint() const
{
    // The layout never squeezes the bar below one tab's width or its current height.
    return sizeHint();
}

void PanelNavigationBar::placeChildren()
{
    int y = 0;
    if (!m_pills.empty()) {
        // Cut to the animated height, which hides the rows below it while collapsed or
        // mid-animation.
        m_area->setGeometry(0, 0, width(), m_areaHeight);
        y = m_areaHeight;
    } else {
        m_empty->setGeometry(0, 0, width(), m_empty->height());
        y = m_empty->height();
    }
    QWidget* bottom = hasChevron() ? m_chevronStrip : m_line;
    bottom->setGeometry(0, y, width(), bottom->height());
}

void PanelNavigationBar::layoutPills()
{
    const int available = width() - 2 * kSideMargin;
    int x = kSideMargin;
    int y = kVerticalMargin;
    int rowHeight = 0;
    for (const auto& pill : m_pills) {
        const QSize size = pill->size();
        // Wraps before a tab that would pass the right margin, but never before the first tab of a
        // row, so a tab wider than the bar gets a row to itself.
        if (x > kSideMargin && x - kSideMargin + size.width() > available) {
            x = kSideMargin;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        pill->m_geometry.moveTopLeft(QPoint(x, y));
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
}

int PanelNavigationBar::rowsHeight() const
{
    if (m_pills.empty()) {
        return 0;
    }
    int bottom = 0;
    for (const auto& pill : m_pills) {
        bottom = std::max(bottom, pill->y() + pill->height());
    }
    // Takes off the top margin, leaving the rows alone.
    return bottom - kVerticalMargin;
}

int PanelNavigationBar::rowCount() const
{
    // Rows are laid out top to bottom, so a new row is a new top.
    int rows = 0;
    int lastTop = 0;
    for (const auto& pill : m_pills) {
        if (rows == 0 || pill->y() != lastTop) {
            ++rows;
            lastTop = pill->y();
        }
    }
    return rows;
}

QList<PanelPill*> PanelNavigationBar::visiblePills() const
{
    QList<PanelPill*> shown;
    for (const auto& pill : m_pills) {
        // Only tabs wholly inside the target height count, not the animated one.
        if (pill->y() + pill->height() <= m_targetAreaHeight) {
            shown.append(pill.get());
        }
    }
    return shown;
}

std::pair<qsizetype, qsizetype> PanelNavigationBar::pillRange(const QRect& area) const
{
    // Every tab of a build has one size and the rows run downwards, so the tabs' bottoms only
    // grow: the tabs meeting the area are one run, found by halving instead of by a walk over
    // thousands of tabs.
    const auto begin = std::partition_point(m_pills.begin(), m_pills.end(), [&](const auto& pill) {
        // First tab whose bottom reaches the area's top, relying on the bottoms never falling in
        // list order, as layoutPills lays them out.
        return pill->geometry().bottom() < area.top();
    });
    const auto end = std::partition_point(
        begin, m_pills.end(), [&](const auto& pill) { return pill->geometry().top() <= area.bottom(); });
    return {begin - m_pills.begin(), end - m_pills.begin()};
}

PanelPill* PanelNavigationBar::pillAt(QPoint point) const
{
    // A 1 by 1 rectangle narrows the search to the row at the point; the loop finds the tab across
    // it.
    const auto [first, last] = pillRange(QRect(point, QSize(1, 1)));
    for (qsizetype i = first; i < last; ++i) {
        if (m_pills[i]->geometry().contains(point)) {
            return m_pills[i].get();
        }
    }
    return nullptr;
}

void PanelNavigationBar::scheduleMeasure()
{
    // Several triggers before the next turn give one measure.
    if (m_measureScheduled) {
        return;
    }
    m_measureScheduled = true;
    // After the rows have been laid out on the next turn of the event loop.
    QPointer<PanelNavigationBar> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->m_measureScheduled = false;
            self->measure();
        }
    });
}

void PanelNavigationBar::measure()
{
    // Without tabs or a width there is nothing to measure; a later resize or rebuild measures
    // again.
    if (m_pills.empty() || width() <= 0) {
        return;
    }
    // Laid out first so the height is for the current width.
    layoutPills();
    const double h = rowsHeight() + 2 * kVerticalMargin;
    if (std::abs(h - m_measuredHeight) <= 0.5) {
        return;
    }
    m_measuredHeight = h;
    // Rows that fit in one line force expanded, so a bar that shrinks back to one row is never
    // left collapsed.
    if (h <= singleRowLimit()) {
        m_expanded = true;
    }
    updateArea();
}

void PanelNavigationBar::updateArea()
{
    // Until a measure exists the target is the laid-out height, with no collapse.
    const int natural = rowsHeight() + 2 * kVerticalMargin;
    int target = natural;
    if (m_measuredHeight != 0) {
        // Collapsed shows only the first row; expanded shows the measured height.
        target = m_expanded ? static_cast<int>(std::round(m_measuredHeight)) : collapsedAreaHeight();
    }
    const bool chevron = hasChevron();
    m_line->setVisible(!chevron);
    m_chevronStrip->setVisible(chevron);

    const double turn = m_expanded ? 0.5 : 0.0;
    if (turn != m_chevronTurn) {
        m_chevronTurn = turn;
        m_turnAnimation->stop();
        // Starts from the turn shown now, so toggling mid-turn reverses smoothly.
        m_turnAnimation->setStartValue(static_cast<ChevronButton*>(m_chevron)->turn());
        m_turnAnimation->setEndValue(turn);
        m_turnAnimation->start();
    }

    if (target != m_targetAreaHeight) {
        // Animates only once drawn, measured and with an earlier target, so the first placement
        // and a change from the unmeasured height jump straight there.
        const bool animate = m_drawn && m_measuredHeight != 0 && m_targetAreaHeight != 0 && isVisible();
        m_targetAreaHeight = target;
        m_heightAnimation->stop();
        if (animate) {
            m_heightAnimation->setStartValue(m_areaHeight);
            m_heightAnimation->setEndValue(target);
            m_heightAnimation->start();
        } else {
            m_areaHeight = target;
        }
    }
    // Makes the layout ask heightForWidth again.
    updateGeometry();
    placeChildren();
}

} // namespace qb
