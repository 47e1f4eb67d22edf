/*
 * Builds the findings panel's widgets: a FindingRow card per finding with its title, an optional
 * description and a control chosen by makeFindingControl from the finding's input kind. Each
 * control reads its answer from InteractiveFindingsNotifier, and a tap only writes the new answer
 * back; buttons, rows and tiles change their selected look only in refresh(), which rereads the
 * store. Graded responses appear as text rows or image tiles in the order of
 * sortedGradedResponses, with score badges while the store says scores show. Pictures come from
 * ImageCache: tiles get theirs later, PanelImageItemView at once.
 */
#include "ui/widgets/finding_rows.h"

#include "l10n/generated/app_localizations.h"
#include "services/image_cache.h"
#include "stores/interactive_findings_store.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_layout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace qb {

namespace {

// Both graded widgets read this at each refresh, so a change of the store's setting shows on the
// next refresh.
bool scoresVisible(const InteractiveFindingsNotifier& store)
{
    return store.scoresVisible();
}

// A plain-text label in a pixel-sized font, its text colour set from the theme through the
// palette's WindowText role.
QLabel* makeLabel(const QString& text, double pixels, QFont::Weight weight, ColorRole color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixels, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColor(color));
    label->setPalette(palette);
    return label;
}

// --- Controls

// A finding answered with one of a row of buttons, the chosen one shown selected; a tap on the
// chosen one clears the answer.
class ChoiceRowControl : public FindingControl
{
protected:
    ChoiceRowControl(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                     QWidget* parent)
        : FindingControl(parent), m_id(finding.id), m_store(store), m_accent(accent)
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(6);
        // This stretch stays last: addChoice inserts each button just before it, so buttons line
        // up from the left in the order added and spare width gathers at the right.
        m_row->addStretch();
    }

    // A button after those already in the row, 28 pixels high and the given width (its own
    // width without one).
    ChoiceButton* addChoice(const QString& text, const QString& name, std::optional<int> width,
                            const std::function<void()>& onTap,
                            ChoiceButton::Glyph glyph = ChoiceButton::Glyph::none)
    {
        auto* button = new ChoiceButton(text, m_accent, this, glyph);
        button->setObjectName(name);
        // A fixed width makes buttons of one kind equal whatever their labels; without one the
        // width comes from ChoiceButton::sizeHint, at least 44 pixels.
        if (width) {
            button->setFixedSize(*width, kChoiceHeight);
        } else {
            button->setFixedHeight(kChoiceHeight);
        }
        m_row->insertWidget(m_row->count() - 1, button);
        // onTap only writes to the store; the selected look follows when the subclass's refresh
        // runs.
        connect(button, &QAbstractButton::clicked, this, onTap);
        return button;
    }

    // The answer a tap on value gives: value, or none when it was the answer already.
    template <typename T> static std::optional<T> tapped(const std::optional<T>& current, T value)
    {
        // Example: with left chosen, a tap on left gives none and clears the answer, and a tap on
        // right gives right.
        return current == value ? std::nullopt : std::optional<T>(value);
    }

    // Protected so the subclasses' tap handlers and refresh can read and write the finding's
    // answer by its id.
    QString m_id;
    InteractiveFindingsNotifier& m_store;

private:
    static constexpr int kChoiceHeight = 28;

    QColor m_accent;
    QHBoxLayout* m_row;
};

class SideSelectWidget final : public ChoiceRowControl
{
public:
    SideSelectWidget(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                     QWidget* parent)
        : ChoiceRowControl(finding, accent, store, parent)
    {
        const AppLocalizations& messages = AppLocalizations::of();
        m_left = addChoice(messages.sideLeftAbbrev(), QStringLiteral("sideLeft"), 36,
                           [this] { tap(InteractiveSide::left); });
        // The middle button clears the side; it writes only when a side is chosen, and refresh
        // disables it while none is.
        m_clear = addChoice(
            {}, QStringLiteral("sideClear"), 28,
            [this] {
                if (m_store.selectionFor(m_id)) {
                    m_store.setSelection(m_id, std::nullopt);
                }
            },
            ChoiceButton::Glyph::minus);
        m_right = addChoice(messages.sideRightAbbrev(), QStringLiteral("sideRight"), 36,
                            [this] { tap(InteractiveSide::right); });
        refresh();
    }

    void refresh() override
    {
        const auto side = m_store.selectionFor(m_id);
        m_left->setSelected(side == InteractiveSide::left);
        m_right->setSelected(side == InteractiveSide::right);
        m_clear->setEnabled(side.has_value());
    }

private:
    void tap(InteractiveSide side) { m_store.setSelection(m_id, tapped(m_store.selectionFor(m_id), side)); }

    ChoiceButton* m_left;
    ChoiceButton* m_clear;
    ChoiceButton* m_right;
};

class YesNoWidget final : public ChoiceRowControl
{
public:
    YesNoWidget(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                QWidget* parent)
        : ChoiceRowControl(finding, accent, store, parent)
    {
        const AppLocalizations& messages = AppLocalizations::of();
        // No fixed width: each button takes its label's width from ChoiceButton::sizeHint.
        m_yes =
            addChoice(messages.answerYes(), QStringLiteral("answerYes"), std::nullopt, [this] { tap(true); });
        m_no =
            addChoice(messages.answerNo(), QStringLiteral("answerNo"), std::nullopt, [this] { tap(false); });
        refresh();
    }

    void refresh() override
    {
        const auto answer = m_store.yesNoFor(m_id);
        // An unanswered finding compares unequal to both true and false, so neither button shows
        // selected.
        m_yes->setSelected(answer == true);
        m_no->setSelected(answer == false);
    }

private:
    void tap(bool value) { m_store.setYesNo(m_id, tapped(m_store.yesNoFor(m_id), value)); }

    ChoiceButton* m_yes;
    ChoiceButton* m_no;
};

class NumericStepperWidget final : public ChoiceRowControl
{
public:
    NumericStepperWidget(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                         QWidget* parent)
        : ChoiceRowControl(finding, accent, store, parent)
    {
        // Buttons for 0 to 3, named stepper0 to stepper3; a button's index in m_buttons equals its
        // number, which refresh relies on.
        for (int n = 0; n <= 3; ++n) {
            m_buttons.append(addChoice(QString::number(n), QStringLiteral("stepper%1").arg(n), 32, [this, n] {
                const std::optional<int> answer = tapped(selected(), n);
                // The whole number goes back as a double, the store's numeric type; a tap on the
                // number already shown clears the answer.
                m_store.setNumeric(m_id, answer ? std::optional<double>(*answer) : std::nullopt);
            }));
        }
        refresh();
    }

    void refresh() override
    {
        const std::optional<int> current = selected();
        for (int n = 0; n < m_buttons.size(); ++n) {
            m_buttons[n]->setSelected(current == n);
        }
    }

private:
    // The answer truncated to a whole number: 2.5 left from a graded response shows as 2.
    std::optional<int> selected() const
    {
        const auto answer = m_store.numericFor(m_id);
        // Values beyond a billion either way count as no answer, which keeps the truncation within
        // an int.
        if (!answer || std::abs(*answer) > 1e9) {
            return std::nullopt;
        }
        return static_cast<int>(std::trunc(*answer));
    }

    QList<ChoiceButton*> m_buttons;
};

// One graded response as a row: its score badge while scores show, then its wording.
class GradedTextRow final : public QAbstractButton
{
public:
    GradedTextRow(const QString& key, const QString& description, QColor accent, QWidget* parent)
        : QAbstractButton(parent), m_key(key), m_description(description), m_accent(accent)
    {
        setObjectName(QStringLiteral("graded:") + key);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Expanding width, with the height taken from heightForWidth, so long wording wraps onto
        // more lines.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }
    void setShowsScore(bool shows)
    {
        // Showing or hiding the badge moves the text's left edge and so its wrapped height, hence
        // the new geometry request.
        if (m_showsScore != shows) {
            m_showsScore = shows;
            updateGeometry();
            update();
        }
    }
    bool showsScore() const { return m_showsScore; }
    QSize sizeHint() const override { return {200, 30}; }
    bool hasHeightForWidth() const override { return true; }
    // The wording's wrapped height at the width left after the badge column and 8 pixels on the
    // right (never under 20), plus 6 above and 6 below, and never under 30 in all. The 10000 only
    // gives the text room to measure its full height.
    int heightForWidth(int width) const override
    {
        const QFontMetrics fm(textFont());
        const QRect text = fm.boundingRect(QRect(0, 0, std::max(20, width - textLeft(width) - 8), 10000),
                                           Qt::TextWordWrap, m_description);
        return std::max(30, text.height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the whole 1-pixel border stays inside the widget.
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_selected) {
            p.setPen(QPen(m_accent, 1));
            p.setBrush(withAlpha(m_accent, 0.12));
        } else {
            p.setPen(QPen(themeColor(ColorRole::findingsCardBorder), 1));
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(body, 6, 6);
        if (m_showsScore) {
            const QRectF badge(kBadgeLeft, (height() - kBadgeSide) / 2.0, badgeWidth(width()), kBadgeSide);
            p.setPen(Qt::NoPen);
            p.setBrush(m_selected ? m_accent : themeColor(ColorRole::findingsBadge));
            p.drawRoundedRect(badge, 4, 4);
            p.setPen(m_selected ? themeColor(ColorRole::findingsOnAccent)
                                : themeColor(ColorRole::findingsText));
            p.setFont(badgeFont());
            // A key too long for the badge ends in an ellipsis, kept 4 pixels in from each side.
            p.drawText(
                badge, Qt::AlignCenter,
                QFontMetrics(badgeFont())
                    .elidedText(m_key, Qt::ElideRight, static_cast<int>(badge.width()) - 2 * kBadgePadding));
        }
        p.setPen(themeColor(ColorRole::findingsText));
        p.setFont(textFont());
        // The wording is centred vertically between 6-pixel margins above and below, the same sums
        // heightForWidth uses.
        p.drawText(QRect(textLeft(width()), 6, width() - textLeft(width()) - 8, height() - 12),
                   Qt::AlignVCenter | Qt::TextWordWrap, m_description);
    }

private:
    static constexpr int kBadgeLeft = 6;
    static constexpr int kBadgeSide = 20;
    static constexpr int kBadgePadding = 4;

    static QFont badgeFont() { return pixelFont(11, QFont::DemiBold); }
    // Square for a short key, as wide as a longer one needs, but never more than a third of the
    // row: a key is the panel's data and may be of any length, and the wording needs its room.
    int badgeWidth(int rowWidth) const
    {
        // Example: in a 300-pixel row the cap is 100; a key measuring 7 pixels gives 15 with
        // padding and is raised to 20, while one measuring 150 is cut to 100. Below 60 pixels of
        // row the cap stays at 20.
        const int fits = QFontMetrics(badgeFont()).horizontalAdvance(m_key) + 2 * kBadgePadding;
        return std::max(kBadgeSide, std::min(fits, std::max(kBadgeSide, rowWidth / 3)));
    }
    // With the badge, the text starts 8 pixels past it, at 34 for a 20-pixel badge; without it, 10
    // from the edge.
    int textLeft(int rowWidth) const { return m_showsScore ? kBadgeLeft + badgeWidth(rowWidth) + 8 : 10; }
    QFont textFont() const { return pixelFont(13, m_selected ? QFont::DemiBold : QFont::Normal); }

    QString m_key;
    QString m_description;
    QColor m_accent;
    bool m_selected = false;
    bool m_showsScore = true;
};

class GradedTextWidget final : public FindingControl
{
public:
    GradedTextWidget(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                     QWidget* parent)
        : FindingControl(parent), m_id(finding.id), m_store(store)
    {
        setObjectName(QStringLiteral("gradedText"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // Rows follow the sorted response order; a response without a description shows empty
        // wording.
        for (const auto& [key, response] : sortedGradedResponses(finding)) {
            auto* row = new GradedTextRow(key, response.description.value_or(QString()), accent, this);
            // Each row's answer is the numeric value of its key, compared exactly with the stored
            // number both on a tap and in refresh.
            const double value = InteractiveFindingsNotifier::scoreKeyValue(key);
            connect(row, &QAbstractButton::clicked, this, [this, value] {
                m_store.setNumeric(m_id,
                                   m_store.numericFor(m_id) == value ? std::nullopt : std::optional(value));
            });
            column->addWidget(row);
            m_rows.append({row, value});
        }
        refresh();
    }

    void refresh() override
    {
        const auto answer = m_store.numericFor(m_id);
        const bool visible = scoresVisible(m_store);
        for (const auto& [row, value] : m_rows) {
            row->setSelected(answer == value);
            row->setShowsScore(visible);
        }
    }

private:
    QString m_id;
    InteractiveFindingsNotifier& m_store;
    QList<std::pair<GradedTextRow*, double>> m_rows;
};

class GradedImageWidget final : public FindingControl
{
public:
    GradedImageWidget(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                      SettingsManager& settings, ImageCache& images, QWidget* parent)
        : FindingControl(parent), m_finding(finding), m_accent(accent), m_store(store), m_cache(images)
    {
        setObjectName(QStringLiteral("gradedImages"));
        // Two pages: the text rows, current from the start, and the tile grid, which rebuildTiles
        // shows once at least one picture file exists.
        m_pages = new QStackedLayout(this);
        // The text page is a full GradedTextWidget writing to the same store, so both pages show
        // and set the same answer.
        m_text = new GradedTextWidget(finding, accent, store, this);
        m_pages->addWidget(m_text);
        m_grid = new QWidget(this);
        m_grid->setObjectName(QStringLiteral("gradedImageGrid"));
        new FlowLayout(m_grid, 6);
        m_pages->addWidget(m_grid);

        const SettingsState& s = settings.state();
        // The settings' picture width is held to 16–600 pixels, and a ratio at or below 0.05
        // counts as square; the height is width over ratio, held to 8–2000. Example: width 120 at
        // ratio 1.5 gives 120 by 80.
        const double width = std::clamp(s.interactiveImageWidth, 16.0, 600.0);
        const double ratio = s.interactiveImageAspectRatio > 0.05 ? s.interactiveImageAspectRatio : 1.0;
        m_picture = QSize(qRound(width), std::clamp(qRound(width / ratio), 8, 2000));
        // The image requests go out before the first refresh; until an answer comes back, the text
        // page shows.
        checkImages();
        refresh();
    }

    void refresh() override
    {
        // The text page is refreshed as well, so a later switch of pages shows the current answer.
        m_text->refresh();
        const auto answer = m_store.numericFor(m_id());
        const bool visible = scoresVisible(m_store);
        for (const auto& [tile, value] : m_tiles) {
            tile->setSelected(answer == value);
            tile->setShowsScore(visible);
        }
    }

    bool showsTiles() const { return m_pages->currentWidget() == m_grid; }

private:
    // A method, not a field: the id is read from the stored copy of the finding.
    const QString& m_id() const { return m_finding.id; }

    // Looks for each file here and has the cache decode the pictures on its workers; each answer
    // comes back on this thread, and a control that is gone by then is left alone.
    void checkImages()
    {
        // Decoded at the tile's size, as the tiles draw it.
        const QSize cover = m_picture * devicePixelRatioF();
        // Relies on makeFindingControl, which builds this widget only after finding an image path
        // among the graded responses.
        for (const auto& [key, response] : *m_finding.gradedResponses) {
            const QString& path = response.imagePath;
            // Whether a file is there is decided now, on this thread; an empty or missing path is
            // still passed to the cache, and its answer records no image.
            const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
            // The cache is asked for pictures at cover, the tile area in device pixels: 120 by 80
            // at a pixel ratio of 2 asks for 240 by 160.
            m_cache.loadLater(path, cover, this, [this, key = key, exists](const QImage& image) {
                recordImage(key, exists, image);
            });
        }
    }

    void recordImage(const QString& key, bool exists, const QImage& image)
    {
        // Each answer, in whatever order it arrives, sets its key's flag and rebuilds the tiles,
        // so the grid fills in as pictures come back.
        m_hasImage.insert(key, exists);
        if (exists) {
            m_images.insert(key, image);
        }
        rebuildTiles();
        refresh();
    }

    void rebuildTiles()
    {
        // Keys not answered yet count as having no picture, so the text page stays current until
        // an existing file is reported.
        const bool any = std::any_of(m_hasImage.begin(), m_hasImage.end(), [](bool b) { return b; });
        if (!any) {
            m_pages->setCurrentWidget(m_text);
            return;
        }
        // Tiles are made once, for every response whether it has a picture or not; later answers
        // only change their images.
        if (m_tiles.isEmpty()) {
            for (const auto& [key, response] : sortedGradedResponses(m_finding)) {
                auto* tile = new GradedTile(key, m_accent, m_picture, m_grid);
                const double value = InteractiveFindingsNotifier::scoreKeyValue(key);
                connect(tile, &QAbstractButton::clicked, this, [this, value] {
                    m_store.setNumeric(m_id(), m_store.numericFor(m_id()) == value ? std::nullopt
                                                                                   : std::optional(value));
                });
                m_grid->layout()->addWidget(tile);
                m_tiles.append({tile, value});
            }
        }
        for (const auto& [tile, value] : m_tiles) {
            // The key is read back from the tile's object name, which GradedTile's constructor
            // sets to tile: followed by the key; changing that name breaks this lookup.
            const QString key = tile->objectName().mid(QStringLiteral("tile:").size());
            // An unreadable file leaves an empty area of the same size.
            tile->setImage(m_hasImage.value(key) ? m_images.value(key) : QImage());
        }
        m_pages->setCurrentWidget(m_grid);
        updateGeometry();
    }

    InteractiveFinding m_finding;
    QColor m_accent;
    InteractiveFindingsNotifier& m_store;
    ImageCache& m_cache;
    QStackedLayout* m_pages;
    GradedTextWidget* m_text;
    QWidget* m_grid;
    // The tile's picture area in logical pixels; each tile adds a 2-pixel margin and a score strip
    // around it.
    QSize m_picture;
    // Per key, whether the file existed when checked; a key appears only once its answer is back.
    QMap<QString, bool> m_hasImage;
    QMap<QString, QImage> m_images;
    QList<std::pair<GradedTile*, double>> m_tiles;
};

class StepperCell final : public QWidget
{
public:
    StepperCell(const QString& findingId, InteractiveSide side, const QString& typeId, qint64 maxAttempts,
                QColor accent, InteractiveFindingsNotifier& store, QWidget* parent)
        : QWidget(parent), m_id(findingId), m_side(side), m_type(typeId),
          // A count is held in an int: a larger maximum is never reached by steps.
          m_max(std::min<qint64>(maxAttempts, std::numeric_limits<int>::max())), m_store(store)
    {
        const QString suffix = interactiveSideLabel(side) + QLatin1Char(':') + typeId;
        setObjectName(QStringLiteral("stepperCell:") + suffix);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        m_minus = new ChoiceButton({}, accent, this, ChoiceButton::Glyph::minus);
        m_minus->setObjectName(QStringLiteral("minus"));
        m_minus->setBare(true);
        m_minus->setFixedSize(22, 22);
        // Shows 0 until refresh, at the end of this constructor, reads the store's count.
        m_count = makeLabel(QStringLiteral("0"), 13, QFont::Medium, ColorRole::findingsText, this);
        m_count->setObjectName(QStringLiteral("count"));
        m_count->setAlignment(Qt::AlignCenter);
        m_count->setMinimumWidth(18);
        m_plus = new ChoiceButton({}, accent, this, ChoiceButton::Glyph::plus);
        m_plus->setObjectName(QStringLiteral("plus"));
        m_plus->setBare(true);
        m_plus->setFixedSize(22, 22);
        row->addWidget(m_minus);
        row->addWidget(m_count);
        row->addWidget(m_plus);
        connect(m_minus, &QAbstractButton::clicked, this, [this] { step(-1); });
        connect(m_plus, &QAbstractButton::clicked, this, [this] { step(+1); });
        refresh();
    }

    void refresh()
    {
        const int count = m_store.gradedCount(m_id, m_side, m_type);
        m_count->setText(QString::number(count));
        m_minus->setEnabled(count >= 1);
        // Minus is off at 0 and plus at the maximum; step applies the same bounds itself, reading
        // the count afresh from the store.
        m_plus->setEnabled(count < m_max);
    }

private:
    void step(int by)
    {
        const int count = m_store.gradedCount(m_id, m_side, m_type);
        // Example: with a maximum of 3 and a count of 3, +1 is refused; with a count of 0, -1 is.
        if ((by < 0 && count < 1) || (by > 0 && count >= m_max)) {
            return;
        }
        m_store.setGradedCount(m_id, m_side, m_type, count + by);
    }

    QString m_id;
    InteractiveSide m_side;
    QString m_type;
    qint64 m_max;
    InteractiveFindingsNotifier& m_store;
    ChoiceButton* m_minus;
    QLabel* m_count;
    ChoiceButton* m_plus;
};

class GradedBySideWidget final : public FindingControl
{
public:
    GradedBySideWidget(const InteractiveFinding& finding, const GradedBySideInput& input, QColor accent,
                       InteractiveFindingsNotifier& store, QWidget* parent)
        : FindingControl(parent)
    {
        setObjectName(QStringLiteral("gradedBySide"));
        // Row 0 holds the side headers; each failure type gets a row below with its name in column
        // 0 and a left and a right stepper in columns 1 and 2.
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(2);
        // An empty 120-pixel widget in the corner gives the names column at least that width.
        auto* corner = new QWidget(this);
        corner->setFixedWidth(120);
        grid->addWidget(corner, 0, 0);
        const AppLocalizations& messages = AppLocalizations::of();
        auto* left =
            makeLabel(messages.sideLeftAbbrev(), 12, QFont::DemiBold, ColorRole::findingsLeftSide, this);
        auto* right =
            makeLabel(messages.sideRightAbbrev(), 12, QFont::DemiBold, ColorRole::findingsRightSide, this);
        grid->addWidget(left, 0, 1, Qt::AlignCenter);
        grid->addWidget(right, 0, 2, Qt::AlignCenter);
        int line = 1;
        for (const GradedFailureType& type : input.failureTypes) {
            auto* name = makeLabel(type.label, 12, QFont::Normal, ColorRole::findingsText, this);
            name->setWordWrap(true);
            grid->addWidget(name, line, 0);
            int column = 1;
            for (const InteractiveSide side : {InteractiveSide::left, InteractiveSide::right}) {
                auto* cell =
                    new StepperCell(finding.id, side, type.id, input.maxAttempts, accent, store, this);
                grid->addWidget(cell, line, column++);
                m_cells.append(cell);
            }
            ++line;
        }
        // The empty fourth column takes all spare width, keeping the steppers beside the names.
        grid->setColumnStretch(3, 1);
    }

    // Only the steppers need refreshing; the labels never change.
    void refresh() override
    {
        for (StepperCell* cell : m_cells) {
            cell->refresh();
        }
    }

private:
    QList<StepperCell*> m_cells;
};

} // namespace

// --- ChoiceButton

ChoiceButton::ChoiceButton(const QString& text, QColor accent, QWidget* parent, Glyph glyph)
    : QAbstractButton(parent), m_accent(accent), m_glyph(glyph)
{
    // NoFocus keeps the button out of the tab order; it acts on clicks.
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(13, QFont::Medium));
}

void ChoiceButton::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

QSize ChoiceButton::sizeHint() const
{
    // At least 44 by 28; a label 20 pixels or wider adds 12 on each side. Example: a 40-pixel
    // label gives 64, and one under 20 pixels gives 44.
    return {std::max(44, fontMetrics().horizontalAdvance(text()) + 24), 28};
}

void ChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A disabled button's ink overrides both the selected and the plain colour.
    QColor ink = m_selected ? themeColor(ColorRole::findingsOnAccent) : themeColor(ColorRole::findingsText);
    if (!isEnabled()) {
        ink = themeColor(ColorRole::findingsDisabledIcon);
    }
    // A bare button draws no outline, only a round tint while held down.
    if (!m_bare) {
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_accent);
        } else {
            p.setPen(QPen(themeColor(ColorRole::findingsChoiceBorder), 1));
            p.setBrush(isDown() ? withAlpha(m_accent, 0.1) : QColor(Qt::transparent));
        }
        p.drawRoundedRect(body, 6, 6);
    } else if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_accent, 0.12));
        p.drawEllipse(body);
    }
    if (m_glyph == Glyph::none) {
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    QPen pen(ink, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = body.center();
    // Arms reach 22 % of the shorter side from the centre: a 22-pixel button gets strokes about
    // 9.7 pixels long.
    const double arm = std::min(width(), height()) * 0.22;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    // Minus is the horizontal stroke alone; plus adds the vertical one.
    if (m_glyph == Glyph::plus) {
        p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
}

// --- GradedTile

GradedTile::GradedTile(const QString& key, QColor accent, QSize picture, QWidget* parent)
    : QAbstractButton(parent), m_key(key), m_accent(accent), m_picture(picture)
{
    setObjectName(QStringLiteral("tile:") + key);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed and changes only through setShowsScore.
    setFixedSize(tileSize());
}

void GradedTile::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void GradedTile::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void GradedTile::setShowsScore(bool shows)
{
    if (m_showsScore != shows) {
        m_showsScore = shows;
        setFixedSize(tileSize());
        update();
    }
}

QSize GradedTile::sizeHint() const
{
    return tileSize();
}

QSize GradedTile::tileSize() const
{
    // The picture plus 2 pixels on each side, plus a 20-pixel strip for the key while scores show.
    // Example: 120 by 80 gives 124 by 84, or 124 by 104 with the score.
    return {m_picture.width() + 4, m_picture.height() + 4 + (m_showsScore ? 20 : 0)};
}

void GradedTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pictureRect(2, 2, m_picture.width(), m_picture.height());
    if (!m_image.isNull()) {
        // Scaled to cover the area, cut to it.
        const QSize scaled = m_image.size().scaled(m_picture, Qt::KeepAspectRatioByExpanding);
        // Example: a 400 by 200 image in a 100 by 100 area scales to 200 by 100; the source is
        // then the centre square at 100, 0, 200 by 200, cut equally from both sides.
        const QRectF source((scaled.width() - m_picture.width()) / 2.0 * m_image.width() / scaled.width(),
                            (scaled.height() - m_picture.height()) / 2.0 * m_image.height() / scaled.height(),
                            m_picture.width() * double(m_image.width()) / scaled.width(),
                            m_picture.height() * double(m_image.height()) / scaled.height());
        p.drawImage(pictureRect, m_image, source);
    }
    if (m_selected) {
        // The selection tint covers the whole tile, picture and strip alike, drawn over the
        // picture.
        p.fillRect(rect(), withAlpha(m_accent, 0.1));
    }
    if (m_showsScore) {
        p.setPen(m_selected ? m_accent : themeColor(ColorRole::findingsText));
        p.setFont(pixelFont(12, QFont::DemiBold));
        p.drawText(QRectF(0, m_picture.height() + 4, width(), 20), Qt::AlignCenter, m_key);
    }
    // The border is inset by half its width so the 2-pixel selected border stays whole within the
    // tile.
    const double border = m_selected ? 2 : 1;
    p.setPen(QPen(m_selected ? m_accent : themeColor(ColorRole::findingsCardBorder), border));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);
}

// --- FindingRow

FindingRow::FindingRow(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
                       SettingsManager& settings, ImageCache& images, QWidget* parent)
    : QFrame(parent), m_finding(finding)
{
    setObjectName(QStringLiteral("findingRow:") + finding.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    column->setSpacing(kSpacing);
    column->addWidget(makeFindingNameLabel(finding, this));
    // A description that is blank after trimming gets no label.
    if (!finding.findingDescription.trimmed().isEmpty()) {
        column->addWidget(makeFindingDescriptionLabel(finding.findingDescription, this));
    }
    // The control is kept so refresh can reach it.
    m_control = makeFindingControl(finding, accent, store, settings, images, this);
    column->addWidget(m_control);
}

QString findingTitle(const InteractiveFinding& finding)
{
    QString title = finding.testName;
    if (finding.isCritical) {
        // Critical findings carry a warning sign after the name.
        title += QStringLiteral(" ⚠️");
    }
    return title;
}

QLabel* makeFindingNameLabel(const InteractiveFinding& finding, QWidget* parent)
{
    auto* name = makeLabel(findingTitle(finding), 14, QFont::DemiBold, ColorRole::findingsText, parent);
    name->setObjectName(QStringLiteral("findingName"));
    name->setTextFormat(Qt::PlainText);
    // Word wrap lets a long name take more lines.
    name->setWordWrap(true);
    return name;
}

QLabel* makeFindingDescriptionLabel(const QString& text, QWidget* parent)
{
    auto* description = makeLabel(text, 12, QFont::Normal, ColorRole::findingsQuietText, parent);
    description->setObjectName(QStringLiteral("findingDescription"));
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    return description;
}

FindingControl* makeFindingControl(const InteractiveFinding& finding, QColor accent,
                                   InteractiveFindingsNotifier& store, SettingsManager& settings,
                                   ImageCache& images, QWidget* parent, bool toMeasure)
{
    // The order of the checks decides the control: side choice, yes or no, graded by side, then a
    // 0 to 3 stepper for a finding without graded responses, and for graded ones image tiles or
    // text rows.
    const auto& kind = finding.input.kind();
    if (std::holds_alternative<SideSelectInput>(kind)) {
        return new SideSelectWidget(finding, accent, store, parent);
    }
    if (std::holds_alternative<YesNoInput>(kind)) {
        return new YesNoWidget(finding, accent, store, parent);
    }
    if (const auto* graded = finding.input.as<GradedBySideInput>()) {
        return new GradedBySideWidget(finding, *graded, accent, store, parent);
    }
    if (!InteractiveFindingsNotifier::hasGradedResponses(finding)) {
        return new NumericStepperWidget(finding, accent, store, parent);
    }
    const bool anyImage = std::any_of(finding.gradedResponses->begin(), finding.gradedResponses->end(),
                                      [](const auto& entry) { return !entry.second.imagePath.isEmpty(); });
    // Image tiles need at least one response with a non-empty image path; with toMeasure the text
    // rows are built instead, so no image requests start.
    if (anyImage && !toMeasure) {
        return new GradedImageWidget(finding, accent, store, settings, images, parent);
    }
    return new GradedTextWidget(finding, accent, store, parent);
}

void FindingRow::refresh()
{
    m_control->refresh();
}

void FindingRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(ColorRole::findingsCardBorder), 1));
    p.setBrush(themeColor(ColorRole::findingsCard));
    // A rounded card in the theme's colours, inset by half a pixel like the controls.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// --- PanelImageItemView

PanelImageItemView::PanelImageItemView(const ImageItem& item, ImageCache& images, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panelImageItem"));
    // No path, or an empty one, leaves the image null, and the view then takes no height.
    if (item.imagePath && !item.imagePath->isEmpty()) {
        // Wide enough for the column at twice its pixels; never the picture's full size.
        m_image = images.load(*item.imagePath, QSize(2 * 360, 1));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (m_image.isNull()) {
        setFixedHeight(0);
    }
}

int PanelImageItemView::heightForWidth(int width) const
{
    if (m_image.isNull() || m_image.width() <= 0) {
        return 0;
    }
    // The height keeps the picture's ratio, rounded up: a 720 by 360 picture at 340 wide is 170
    // high; a null or zero-width image gives 0.
    return static_cast<int>(std::ceil(double(width) * m_image.height() / m_image.width()));
}

QSize PanelImageItemView::sizeHint() const
{
    // 340 is only the width the hint is worked at; the layout may give another, and heightForWidth
    // follows it.
    return m_image.isNull() ? QSize(0, 0) : QSize(340, heightForWidth(340));
}

void PanelImageItemView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn across the full width at the ratio's height; anything below stays empty.
    p.drawImage(QRectF(0, 0, width(), heightForWidth(width())), m_image);
}

// --- Ordering

QList<std::pair<QString, GradedResponseInfo>> sortedGradedResponses(const InteractiveFinding& finding)
{
    QList<std::pair<QString, GradedResponseInfo>> out;
    if (finding.gradedResponses) {
        // A finding without graded responses gives an empty list.
        out = *finding.gradedResponses;
    }
    // Stable, so responses whose keys give the same whole-score key keep their stored order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return InteractiveFindingsNotifier::wholeScoreKey(a.first) <
               InteractiveFindingsNotifier::wholeScoreKey(b.first);
    });
    return out;
}

} // namespace qb
