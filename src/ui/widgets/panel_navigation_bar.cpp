#include "ui/widgets/panel_navigation_bar.h"

#include "ui/theme/app_theme.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace qb {

namespace {

constexpr int kPillRadius = 7;
constexpr int kPillTextInset = 8;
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
        setFixedSize(28, 14);
    }
    // Half turns: 0.5 points up.
    void setTurn(double turn)
    {
        m_turn = turn;
        update();
    }
    double turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn * 360.0);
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
    double m_turn = 0.5;
};

// The 1-pixel line under the tabs.
class BottomLine : public QWidget
{
public:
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

QSize panelPillSize(double scale)
{
    // std::round rounds halves away from zero.
    return QSize(static_cast<int>(std::round(80 * scale)), static_cast<int>(std::round(25 * scale)));
}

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

PanelPill::PanelPill(const QString& panelId, QWidget* parent) : QAbstractButton(parent), m_panelId(panelId)
{
    setObjectName(QStringLiteral("panelPill"));
    // A click on a tab must not take the focus from the program being written in.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = pixelFont(11.5, QFont::DemiBold);
    f.setFamilies(font().families());
    setFont(f);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        m_shown = {blend(m_from.fill, m_target.fill, t), blend(m_from.border, m_target.border, t)};
        update();
    });
}

void PanelPill::setPanel(const PanelDefinition& panel, bool selected, QSize size)
{
    setText(panel.title());
    setToolTip(panel.title());
    setFixedSize(size);
    m_selected = selected;
    const PillColors next = panelPillColors(selected, panel.isInteractive(), panel.accentColor());
    if (!m_target.fill.isValid()) {
        m_target = m_shown = next;
    } else if (!(next == m_target)) {
        m_from = m_shown;
        m_target = next;
        m_fade->stop();
        m_fade->start();
    }
    update();
}

QString PanelPill::shownTitle() const
{
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(0, width() - 2 * kPillTextInset));
}

void PanelPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_shown.fill;
    if (isDown()) {
        fill = fill.darker(108);
    }
    p.setPen(QPen(m_shown.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kPillRadius, kPillRadius);
    p.setPen(themeColor(ColorRole::tabTitle));
    p.setFont(font());
    p.drawText(rect().adjusted(kPillTextInset, 0, -kPillTextInset, 0), Qt::AlignCenter, shownTitle());
}

PanelNavigationBar::PanelNavigationBar(QWidget* parent)
    : PanelNavigationBar(PanelsStore::instance(), SettingsManager::instance(), parent)
{}

PanelNavigationBar::PanelNavigationBar(PanelsStore& panels, SettingsManager& settings, QWidget* parent)
    : QWidget(parent), m_panelsStore(panels), m_settings(settings)
{
    setObjectName(QStringLiteral("panelNavigationBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Pills are placed by hand; the area clips the rows below the first when collapsed.
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("navRows"));
    column->addWidget(m_area);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("navEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFixedHeight(40);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::tabsEmptyText)));
    column->addWidget(m_empty);

    m_line = new BottomLine(1, 0, this);
    m_line->setObjectName(QStringLiteral("navLine"));
    column->addWidget(m_line);

    m_chevronStrip = new BottomLine(14, 6, this);
    m_chevronStrip->setObjectName(QStringLiteral("navChevronStrip"));
    auto* chevron = new ChevronButton(m_chevronStrip);
    m_chevron = chevron;
    auto* stripLayout = new QHBoxLayout(m_chevronStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(chevron, 0, Qt::AlignCenter);
    column->addWidget(m_chevronStrip);
    connect(chevron, &QAbstractButton::clicked, this, &PanelNavigationBar::toggleExpanded);

    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setDuration(kAnimationMs);
    m_heightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_area->setFixedHeight(v.toInt()); });

    m_turnAnimation = new QVariantAnimation(this);
    m_turnAnimation->setDuration(kAnimationMs);
    m_turnAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_turnAnimation, &QVariantAnimation::valueChanged, this,
            [chevron](const QVariant& v) { chevron->setTurn(v.toDouble()); });

    // Panels compare without their kind, so the tabs watch what they draw themselves.
    m_panelsStore.select(
        this,
        [](const PanelsState& s) {
            QStringList drawn;
            for (const PanelDefinition& p : s.panels) {
                drawn << p.id() << p.title() << p.accentHex().value_or(QString())
                      << p.kind().value_or(QString());
            }
            drawn << s.selectedPanelId.value_or(QString());
            return drawn;
        },
        [this](const QStringList&) { rebuild(); });
    m_settings.select(
        this, [](const SettingsState& s) { return s.navPillScale; }, [this](double) { rebuild(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &PanelNavigationBar::rebuild);
    rebuild();
}

double PanelNavigationBar::scale() const
{
    return m_settings.state().navPillScale;
}

double PanelNavigationBar::singleRowLimit() const
{
    return scale() * 25 + 12;
}

bool PanelNavigationBar::hasChevron() const
{
    return !m_pills.isEmpty() && m_measuredHeight > singleRowLimit();
}

void PanelNavigationBar::toggleExpanded()
{
    m_expanded = !m_expanded;
    updateArea();
}

void PanelNavigationBar::rebuild()
{
    const PanelsState& state = m_panelsStore.state();
    const double s = scale();
    if (state.panels.size() != m_lastCount || s != m_lastScale) {
        m_lastCount = static_cast<int>(state.panels.size());
        m_lastScale = s;
        m_measuredHeight = 0;
        scheduleMeasure();
    }

    // Pills are kept by panel id so that a change of selection animates instead of redrawing.
    QList<PanelPill*> next;
    for (const PanelDefinition& panel : state.panels) {
        PanelPill* pill = nullptr;
        for (PanelPill* existing : std::as_const(m_pills)) {
            if (existing->panelId() == panel.id() && !next.contains(existing)) {
                pill = existing;
                break;
            }
        }
        if (!pill) {
            pill = new PanelPill(panel.id(), m_area);
            const QString& id = panel.id();
            connect(pill, &QAbstractButton::clicked, this, [this, id] { m_panelsStore.selectPanel(id); });
        }
        pill->setPanel(panel, state.selectedPanelId == panel.id(), panelPillSize(s));
        pill->show();
        next.append(pill);
    }
    for (PanelPill* old : std::as_const(m_pills)) {
        if (!next.contains(old)) {
            old->deleteLater();
        }
    }
    m_pills = next;

    m_empty->setText(AppLocalizations::of().noPanelsEmptyState());
    m_empty->setVisible(m_pills.isEmpty());
    m_area->setVisible(!m_pills.isEmpty());
    layoutPills();
    updateArea();
}

void PanelNavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double available = width() - 2 * kSideMargin;
    if (std::abs(available - m_lastWidth) > 0.5) {
        m_lastWidth = available;
        scheduleMeasure();
    }
    layoutPills();
}

void PanelNavigationBar::layoutPills()
{
    const int available = width() - 2 * kSideMargin;
    int x = kSideMargin;
    int y = kVerticalMargin;
    int rowHeight = 0;
    for (PanelPill* pill : std::as_const(m_pills)) {
        const QSize size = pill->size();
        if (x > kSideMargin && x - kSideMargin + size.width() > available) {
            x = kSideMargin;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        pill->move(x, y);
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
}

int PanelNavigationBar::rowsHeight() const
{
    if (m_pills.isEmpty()) {
        return 0;
    }
    int bottom = 0;
    for (PanelPill* pill : m_pills) {
        bottom = std::max(bottom, pill->y() + pill->height());
    }
    return bottom - kVerticalMargin;
}

int PanelNavigationBar::rowCount() const
{
    QList<int> tops;
    for (PanelPill* pill : m_pills) {
        if (!tops.contains(pill->y())) {
            tops.append(pill->y());
        }
    }
    return static_cast<int>(tops.size());
}

QList<PanelPill*> PanelNavigationBar::visiblePills() const
{
    QList<PanelPill*> shown;
    for (PanelPill* pill : m_pills) {
        if (pill->y() + pill->height() <= m_targetAreaHeight) {
            shown.append(pill);
        }
    }
    return shown;
}

void PanelNavigationBar::scheduleMeasure()
{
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
    if (m_pills.isEmpty() || width() <= 0) {
        return;
    }
    layoutPills();
    const double h = rowsHeight() + 2 * kVerticalMargin;
    if (std::abs(h - m_measuredHeight) <= 0.5) {
        return;
    }
    m_measuredHeight = h;
    if (h <= singleRowLimit()) {
        m_expanded = true;
    }
    updateArea();
}

void PanelNavigationBar::updateArea()
{
    const int natural = rowsHeight() + 2 * kVerticalMargin;
    int target = natural;
    if (m_measuredHeight != 0) {
        target = m_expanded ? static_cast<int>(std::round(m_measuredHeight))
                            : static_cast<int>(std::round(scale() * 25 + 2 * kVerticalMargin));
    }
    const bool chevron = hasChevron();
    m_line->setVisible(!chevron);
    m_chevronStrip->setVisible(chevron);

    const double turn = m_expanded ? 0.5 : 0.0;
    if (turn != m_chevronTurn) {
        m_chevronTurn = turn;
        m_turnAnimation->stop();
        m_turnAnimation->setStartValue(static_cast<ChevronButton*>(m_chevron)->turn());
        m_turnAnimation->setEndValue(turn);
        m_turnAnimation->start();
    }

    if (target == m_targetAreaHeight) {
        return;
    }
    const bool animate = m_measuredHeight != 0 && m_targetAreaHeight != 0 && isVisible();
    m_targetAreaHeight = target;
    m_heightAnimation->stop();
    if (animate) {
        m_heightAnimation->setStartValue(m_area->height());
        m_heightAnimation->setEndValue(target);
        m_heightAnimation->start();
    } else {
        m_area->setFixedHeight(target);
    }
    updateGeometry();
}

} // namespace qb
