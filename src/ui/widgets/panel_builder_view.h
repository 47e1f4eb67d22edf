#pragma once

#include "models/button_size_preset.h"
#include "models/button_template.h"
#include "services/template_filter.h"
#include "ui/widgets/notice_bar.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QGraphicsOpacityEffect;
class QMimeData;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace qb {

class Fade;
class TemplateChip;
class VerticalScrollArea;

// The panel builder side panel's content: the buttons of every template as chips to drag onto the
// canvas, by category, with a size preset, an A-Z sort and a duplicate filter; ".pnx" files dropped
// on it become templates; a table of the documented variables inserts one as a button. Its texts
// are fixed English texts.
class PanelBuilderView : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        // The main screen's insert of a template as a new selected button.
        std::function<void(const ButtonTemplate&)> onInsertTemplate;
        // The window's notice bar.
        std::function<void(const Notice&)> showNotice;
    };

    explicit PanelBuilderView(Collaborators collaborators, QWidget* parent = nullptr);

    // Loads the templates again; the first load runs one turn after the view is made, so the
    // spinner shows meanwhile.
    void refreshTemplates();
    // Copies the ".pnx" files into the Templates folder one after another, with a bar for each.
    void handleFileDrop(const QStringList& paths);
    // Hands the variable's example to the main screen as a button template.
    void insertVariable(const QString& example);

    bool isLoading() const { return m_loading; }
    bool isDragging() const { return m_dragging; }
    const QString& selectedCategory() const { return m_filter.category; }
    void setSelectedCategory(const QString& category);
    const TemplateFilter& filter() const { return m_filter; }
    void setSortAlphabetically(bool on);
    void setHideDuplicates(bool on);
    ButtonSizePreset::Value sizePreset() const { return m_sizePreset; }
    void setSizePreset(ButtonSizePreset::Value preset);
    bool variablesExpanded() const { return m_variablesExpanded; }
    void setVariablesExpanded(bool expanded);

    QList<ButtonTemplate> filteredTemplates() const;
    int totalTemplateCount() const;
    const QStringList& categories() const { return m_categories; }
    // The chips shown, in order.
    QList<TemplateChip*> chips() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCategorySidebar();
    QWidget* buildEmptyCategories();
    QWidget* buildMainContent();
    QWidget* buildHeader();
    QToolButton* buildToggleButton(const QString& name, const QString& text);
    QWidget* buildVariablesSection();
    void rebuildCategoryList();
    void rebuildBody();
    void rebuildVariables();
    // Expands every row's example anew.
    void refreshVariableOutputs();
    void refreshToggles();
    void setDragging(bool dragging);
    void notify(const QString& text, NoticeKind kind);

    Collaborators m_collaborators;
    QList<TemplateGroup> m_templatesByCategory;
    QStringList m_categories;
    TemplateFilter m_filter;
    ButtonSizePreset::Value m_sizePreset = ButtonSizePreset::standard;
    bool m_dragging = false;
    bool m_loading = true;
    bool m_variablesExpanded = false;

    QStackedWidget* m_sidebarContent = nullptr;
    QWidget* m_spinner = nullptr;
    VerticalScrollArea* m_categoryScroll = nullptr;
    QWidget* m_emptyCategories = nullptr;
    QComboBox* m_presets = nullptr;
    QToolButton* m_sortToggle = nullptr;
    QToolButton* m_duplicatesToggle = nullptr;
    QStackedWidget* m_bodyContent = nullptr;
    QWidget* m_noneFound = nullptr;
    VerticalScrollArea* m_chipScroll = nullptr;
    QWidget* m_chipArea = nullptr;
    QToolButton* m_variablesBar = nullptr;
    VerticalScrollArea* m_variablesTable = nullptr;
    QGraphicsOpacityEffect* m_variablesOpacity = nullptr;
    Fade* m_variablesFade = nullptr;
    QWidget* m_dropOverlay = nullptr;
};

// One template as a chip of the chosen preset's size; dragged, it carries the template's drag data
// and the point at which it was grabbed.
class TemplateChip : public QWidget
{
    Q_OBJECT
public:
    TemplateChip(ButtonTemplate buttonTemplate, ButtonSizePreset::Value preset, QWidget* parent = nullptr);

    const ButtonTemplate& buttonTemplate() const { return m_template; }
    QColor backgroundColor() const { return m_background; }
    QColor textColor() const { return m_text; }
    // The text the drag carries and its grab offset, as a drag from the point would.
    QMimeData* dragData(QPointF grabbedAt) const;
    bool isDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag(QPointF grabbedAt);

    ButtonTemplate m_template;
    ButtonSizePreset::Value m_preset;
    QColor m_background;
    QColor m_text;
    std::optional<QPointF> m_press;
    bool m_dragging = false;
};

// Light when the weighted sum of the 0-255 channels (0.299 red, 0.587 green, 0.114 blue) passes
// half of 255.
bool isLightColor(const QColor& color);

} // namespace qb
