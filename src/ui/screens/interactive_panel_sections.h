#pragma once

#include "models/interactive_panel_spec.h"
#include "stores/interactive_items_editor.h"
#include "ui/screens/interactive_items_list.h"
#include "ui/widgets/notice_bar.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qb {

class FileDialogs;
class FindingEditorDialog;
class InteractiveFindingsNotifier;
class IsolatedTextField;
class PanelImageService;
class PanelsStore;

// The inspector's sections of an interactive panel: the findings settings, the list of items and
// the review's prefix and suffix. They keep no copy of the panel's data: every change starts from
// the panel store's current interactive panel, so a change written a moment earlier (a field left
// by the very click that makes this one) is never undone, and the whole new interactive panel goes
// to the panel store and to the answers (what an edit does is InteractiveItemsEditor's). The items are a
// model shown by a list that builds rows only for what is on screen.
class InteractivePanelSections : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        PanelsStore& panels;
        // The answers.
        InteractiveFindingsNotifier& findings;
        FileDialogs& dialogs;
        // Where chosen images are copied to.
        PanelImageService& images;
        std::function<void(const Notice&)> showNotice = {};
    };

    explicit InteractivePanelSections(Collaborators collaborators, QWidget* parent = nullptr);
    ~InteractivePanelSections() override;

    // The finding dialog while it is open.
    FindingEditorDialog* findingDialog() const;
    // The list of items.
    InteractiveItemsView* itemList() const { return m_itemList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ThresholdRow;
    using ThresholdKind = InteractiveItemsEditor::ThresholdKind;
    using AddItemType = InteractiveItemsEditor::NewItem;

    QWidget* buildSettingsSection();
    QWidget* buildListSection();
    QWidget* buildReviewSection();
    void onPanelsChanged();
    void refresh();
    void refreshThresholds();
    void refreshItems();
    // Opens the field of the heading being renamed, once its row is built.
    void followHeadingEdit();
    InteractiveItemHooks itemHooks();

    std::optional<InteractivePanelSpec> currentSpec() const;
    std::optional<QString> selectedPanelId() const;
    // Applies the change to the current interactive panel and saves the result.
    void change(const InteractiveItemsEditor::Edit& edit);

    void addThreshold(ThresholdKind kind);
    void updateThreshold(ThresholdKind kind, const QString& id,
                         const std::function<void(NumericThreshold&)>& edit);
    void removeThreshold(ThresholdKind kind, const QString& id);
    void addItem(AddItemType type);
    void reorderItems(int oldIndex, int newIndex);
    void deleteItem(const QString& id);
    void beginHeadingEdit(const QString& id, const QString& title);
    void commitHeadingEdit(const QString& id, const QString& text);
    void pickImage(const QString& id);
    void editFinding(const QString& id);
    std::optional<QString> chooseImage(const QString& title);

    PanelsStore& m_panels;
    InteractiveFindingsNotifier* m_findings;
    FileDialogs& m_dialogs;
    PanelImageService* m_images;
    std::function<void(const Notice&)> m_showNotice;
    InteractiveItemsEditor m_editor;

    std::optional<QString> m_shownPanelId;
    std::optional<InteractivePanelSpec> m_shownSpec;
    std::optional<QString> m_editingHeadingId;
    QString m_headingText;

    QWidget* m_settingsBody = nullptr;
    QWidget* m_listBody = nullptr;
    QWidget* m_reviewBody = nullptr;
    IsolatedTextField* m_attribution = nullptr;
    IsolatedTextField* m_prefix = nullptr;
    IsolatedTextField* m_suffix = nullptr;
    QVBoxLayout* m_thresholdRows = nullptr;
    QList<ThresholdRow*> m_thresholdWidgets;
    QCheckBox* m_visualSummary = nullptr;
    QCheckBox* m_hideValues = nullptr;
    QCheckBox* m_includeDescription = nullptr;
    QCheckBox* m_includeRationale = nullptr;
    QLabel* m_noItems = nullptr;
    InteractiveItemsModel* m_itemsModel = nullptr;
    InteractiveItemsDelegate* m_itemsDelegate = nullptr;
    InteractiveItemsView* m_itemList = nullptr;
    // The inline heading field while a heading is edited.
    QPointer<QLineEdit> m_headingEditor;
    QPointer<FindingEditorDialog> m_dialog;
};

} // namespace qb
