#pragma once

#include "models/button_size_preset.h"
#include "models/button_template.h"
#include "services/template_filter.h"
#include "services/template_load_worker.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/panel_builder_chips.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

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
        // Reads every template and hands their catalogue to done on the user-interface thread, at
        // once or in a later turn. None: the Templates folder is read on a worker thread.
        std::function<void(TemplateLoadWorker::Done done)> loadTemplates;
    };

    explicit PanelBuilderView(Collaborators collaborators, QWidget* parent = nullptr);
    ~PanelBuilderView() override;

    // Loads the templates again, with the sidebar's spinner until they are there; what an earlier
    // load still under way gives is dropped.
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
    // The chips shown, in order (none while "No Templates Found" shows), and the category list.
    TemplateChipsView* chipsView() const { return m_chipsView; }
    const TemplateChipsModel& chips() const { return *m_chipsView->chipsModel(); }
    TemplateCategoriesView* categoriesView() const { return m_categoryList; }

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
    void takeTemplates(std::shared_ptr<const TemplateCatalogue> catalogue);
    void rebuildVariables();
    // Expands every row's example anew.
    void refreshVariableOutputs();
    void refreshToggles();
    void setDragging(bool dragging);
    void notify(const QString& text, NoticeKind kind, std::optional<ColorRole> background = std::nullopt);

    Collaborators m_collaborators;
    // The loaded templates by category, shared with the chips' model, which points into it.
    std::shared_ptr<const TemplateCatalogue> m_catalogue = std::make_shared<const TemplateCatalogue>();
    QStringList m_categories;
    TemplateFilter m_filter;
    ButtonSizePreset::Value m_sizePreset = ButtonSizePreset::standard;
    bool m_dragging = false;
    bool m_loading = true;
    bool m_variablesExpanded = false;
    // Tells a load's groups whether they are still the ones awaited.
    quint64 m_loadGeneration = 0;
    std::unique_ptr<TemplateLoadWorker> m_loader;

    QStackedWidget* m_sidebarContent = nullptr;
    QWidget* m_spinner = nullptr;
    TemplateCategoriesView* m_categoryList = nullptr;
    QWidget* m_emptyCategories = nullptr;
    QComboBox* m_presets = nullptr;
    QToolButton* m_sortToggle = nullptr;
    QToolButton* m_duplicatesToggle = nullptr;
    QStackedWidget* m_bodyContent = nullptr;
    QWidget* m_noneFound = nullptr;
    TemplateChipsView* m_chipsView = nullptr;
    QToolButton* m_variablesBar = nullptr;
    VerticalScrollArea* m_variablesTable = nullptr;
    QGraphicsOpacityEffect* m_variablesOpacity = nullptr;
    Fade* m_variablesFade = nullptr;
    QWidget* m_dropOverlay = nullptr;
};

} // namespace qb
