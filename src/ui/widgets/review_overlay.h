#pragma once

#include "platform/window_backend.h"
#include "stores/settings_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qb {

class InteractiveFindingsNotifier;
class SettingsManager;

// The last step of an assessment: the summary text with its optional parts switched on and off,
// and Insert, which hands the text to the host to send. Lies over the whole findings view and
// takes every click meant for it.
class ReviewOverlay : public QWidget
{
    Q_OBJECT
public:
    // The summary's monospaced text and its line height, one and a half times its size.
    static constexpr int kTextPixels = 12;
    static constexpr double kReviewLineHeight = kTextPixels * 1.5;

    struct Hooks
    {
        // Closes the overlay (the host deletes it).
        std::function<void()> close;
        // Sends the text with the settings of the last build; called after close.
        std::function<void(const QString& text, const SettingsState& settings)> insert;
    };

    ReviewOverlay(QColor accent, NativeWindow window, InteractiveFindingsNotifier& store,
                  SettingsManager& settings, Hooks hooks, QWidget* parent);

    NativeWindow window() const { return m_window; }
    // The text as last shown.
    const QString& summary() const { return m_summary; }
    QString countText() const;
    // The four switches; none before the first build for an interactive panel.
    std::optional<bool> includeDescription() const { return m_description; }
    std::optional<bool> includeRationale() const { return m_rationale; }
    std::optional<bool> includePrefix() const { return m_prefix; }
    std::optional<bool> includeSuffix() const { return m_suffix; }

    void insert();
    void cancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeCard();
    QCheckBox* addSwitch(const QString& name, const QString& text, std::optional<bool>& value);

    QColor m_accent;
    NativeWindow m_window;
    InteractiveFindingsNotifier& m_store;
    SettingsManager& m_settings;
    Hooks m_hooks;

    std::optional<bool> m_description;
    std::optional<bool> m_rationale;
    std::optional<bool> m_prefix;
    std::optional<bool> m_suffix;
    QString m_summary;
    SettingsState m_lastSettings;

    QWidget* m_card = nullptr;
    QCheckBox* m_descriptionBox = nullptr;
    QCheckBox* m_rationaleBox = nullptr;
    QCheckBox* m_prefixBox = nullptr;
    QCheckBox* m_suffixBox = nullptr;
    QTextEdit* m_text = nullptr;
    std::optional<QString> m_shownSummary;
    QLabel* m_count = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_insert = nullptr;
};

} // namespace qb
