#pragma once

#include "models/interactive_panel_spec.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace qb {

class ImageCache;
class InteractiveFindingsNotifier;
class SettingsManager;

// A flat choice of the finding controls: filled with the accent colour while it is the answer,
// else outlined. A glyph (minus, plus) stands in for a text where one is given.
class ChoiceButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Glyph
    {
        none,
        minus,
        plus,
    };

    ChoiceButton(const QString& text, QColor accent, QWidget* parent = nullptr, Glyph glyph = Glyph::none);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Small steppers are drawn as a bare glyph without an outline.
    void setBare(bool bare) { m_bare = bare; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
    Glyph m_glyph;
    bool m_selected = false;
    bool m_bare = false;
};

// What every input control does when the answers change: read them again.
class FindingControl : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

// One graded response's tile: its picture (or an empty area of the same size) and, while scores
// show, its score key.
class GradedTile : public QAbstractButton
{
    Q_OBJECT
public:
    GradedTile(const QString& key, QColor accent, QSize picture, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setShowsScore(bool shows);
    bool showsScore() const { return m_showsScore; }
    bool hasImage() const { return !m_image.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize tileSize() const;

    QString m_key;
    QColor m_accent;
    QSize m_picture;
    QImage m_image;
    bool m_selected = false;
    bool m_showsScore = true;
};

// A finding's card: its name (with a warning sign when critical), its description and the input
// control of its input kind.
class FindingRow : public QFrame
{
    Q_OBJECT
public:
    FindingRow(const InteractiveFinding& finding, QColor accent, InteractiveFindingsNotifier& store,
               SettingsManager& settings, ImageCache& images, QWidget* parent = nullptr);

    const InteractiveFinding& finding() const { return m_finding; }
    FindingControl* control() const { return m_control; }
    // The card's layout around its lines and control.
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 10;
    static constexpr int kSpacing = 6;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InteractiveFinding m_finding;
    FindingControl* m_control = nullptr;
};

// An image item: the file scaled to the available width; nothing without a readable file.
class PanelImageItemView : public QWidget
{
public:
    PanelImageItemView(const ImageItem& item, ImageCache& images, QWidget* parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    bool hasHeightForWidth() const override { return !m_image.isNull(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The input control of a finding's input kind. To measure, a control whose pictures arrive
// later stands in by what it shows until then, without looking at any file.
FindingControl* makeFindingControl(const InteractiveFinding& finding, QColor accent,
                                   InteractiveFindingsNotifier& store, SettingsManager& settings,
                                   ImageCache& images, QWidget* parent, bool toMeasure = false);
// A finding card's name and description lines.
QLabel* makeFindingNameLabel(const InteractiveFinding& finding, QWidget* parent);
QLabel* makeFindingDescriptionLabel(const QString& text, QWidget* parent);
QString findingTitle(const InteractiveFinding& finding);

// The graded responses in the order they are offered: by score key read as a whole number,
// ascending, keys that are not whole numbers as 0, ties in file order.
QList<std::pair<QString, GradedResponseInfo>> sortedGradedResponses(const InteractiveFinding& finding);

} // namespace qb
