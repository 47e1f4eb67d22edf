#pragma once

#include "models/panel_definition.h"
#include "platform/window_backend.h"
#include "stores/interactive_findings_store.h"
#include "stores/settings_state.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/review_overlay.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace qb {

class FindingRow;
class FindingsListModel;
class FindingsListView;
class FindingsRowDelegate;
class ImageCache;
class OutputService;
class PanelsStore;
class SettingsManager;

// What the column shows for an interactive panel in place of the canvas: the score header, the
// findings, and the footer with the rationale, reset, auto-scroll and review.
class InteractivePanelView : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        PanelsStore& panels;
        SettingsManager& settings;
        InteractiveFindingsNotifier& findings;
        // Inserts the summary into the reviewed window.
        OutputService& output;
        // The pictures of image items and graded answers.
        ImageCache& imageCache;
        // Where the view's messages go (the window's notice bar); none drops them.
        std::function<void(const Notice&)> showNotice = {};
        // The window the summary is for: another program's, never ours; 0 when there is none.
        // None knows no window.
        std::function<NativeWindow()> reviewTarget = {};
    };

    // Shown when no window of another program is known to insert into.
    static const QString kNoTargetNotice;
    // Shown when the insert job failed.
    static const QString kInsertFailedNotice;
    static constexpr int kScrollDelayMs = 150;
    static constexpr int kScrollDurationMs = 350;

    explicit InteractivePanelView(Collaborators collaborators, QWidget* parent = nullptr);

    // --- What it shows, for tests and the main screen.
    bool showsPanel() const;
    bool showsNoPanelText() const;
    // The rows of findings on screen; the others have no widgets.
    FindingRow* rowFor(const QString& findingId) const;
    QList<FindingRow*> rows() const;
    FindingsListView* findingsList() const { return m_list; }
    ReviewOverlay* reviewOverlay() const { return m_overlay; }
    bool isReviewOpen() const { return m_overlay != nullptr; }
    NativeWindow reviewWindow() const { return m_reviewWindow; }
    bool autoScroll() const { return m_autoScroll; }
    // The finding the last auto-scroll went to, and its animation.
    std::optional<QString> lastScrollTarget() const { return m_lastScrollTarget; }
    QVariantAnimation* scrollAnimation() const { return m_scrollAnimation; }

    // --- What the footer does.
    void openReview();
    void closeReview();
    void setAutoScroll(bool on);
    void openRationaleDialog();
    // Sends the summary to the recorded window through the injection queue.
    void insertSummary(const QString& text, const SettingsState& settings);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onPanelsChanged();
    void onFindingsChanged(const InteractiveFindingsState& next);
    void showPage(QWidget* page);
    void build(const PanelDefinition& panel);
    void buildHeader();
    void buildList(const InteractivePanelSpec& spec);
    QWidget* buildFooter();
    void refreshAnswers();
    void refreshHeader();
    void scheduleScroll(const QString& findingId);
    void scrollTo(const QString& findingId);
    void notify(const Notice& notice);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    InteractiveFindingsNotifier& m_findings;
    OutputService& m_output;
    ImageCache& m_imageCache;
    std::function<void(const Notice&)> m_showNotice;
    std::function<NativeWindow()> m_reviewTarget;

    // What the built rows show: the panel, its findings and settings as written, its accent.
    std::optional<QString> m_builtPanelId;
    std::optional<InteractivePanelSpec> m_builtSpec;
    QColor m_accent;
    InteractiveFindingsState m_previous;

    bool m_autoScroll = true;
    NativeWindow m_reviewWindow = 0;
    std::optional<QString> m_lastScrollTarget;

    QStackedLayout* m_pages = nullptr;
    QLabel* m_noPanel = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_panelPage = nullptr;
    QWidget* m_header = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QList<QWidget*> m_bars;
    QLabel* m_scoreLine = nullptr;
    QPushButton* m_reveal = nullptr;
    FindingsListView* m_list = nullptr;
    FindingsListModel* m_model = nullptr;
    FindingsRowDelegate* m_delegate = nullptr;
    bool m_builtScoresVisible = false;
    QPushButton* m_rationaleButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_autoScrollButton = nullptr;
    // What the auto-scroll button's icon shows: the switch and its colour.
    std::optional<std::pair<bool, QRgb>> m_autoScrollIcon;
    QPushButton* m_reviewButton = nullptr;
    QPointer<ReviewOverlay> m_overlay;
    QVariantAnimation* m_scrollAnimation = nullptr;
};

} // namespace qb
