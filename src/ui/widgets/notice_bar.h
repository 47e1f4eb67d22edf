#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace qb {

enum class NoticeKind
{
    plain,
    success,
    failure,
    warning,
};

// One transient message at the bottom of the window.
struct Notice
{
    // How long a bar stays: a dropped panel imported, an invalid dropped file or a template
    // message, and everything else.
    static constexpr std::chrono::milliseconds kImportedDuration{2000};
    static constexpr std::chrono::milliseconds kShortDuration{3000};
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    QString text;
    NoticeKind kind = NoticeKind::plain;
    std::chrono::milliseconds duration = kDefaultDuration;
    // A shade of its own in place of its kind's, for results the design draws apart (a size
    // match's warning and success).
    std::optional<ColorRole> background = std::nullopt;

    bool operator==(const Notice& other) const = default;
};

QColor noticeBackground(NoticeKind kind);
// The notice's own shade when it has one, else its kind's.
QColor noticeBackground(const Notice& notice);

// The one bar every transient message of the window goes through. Bars queue one after another;
// a replacing one takes the place of the bar showing and drops the queue. Waits go through the
// current scheduler, so tests need not sleep.
class NoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBar(QWidget* parent = nullptr);

    // Queued behind the bar showing and any waiting ones.
    void showNotice(const Notice& notice);
    // Shown at once in place of whatever shows or waits.
    void replaceWith(const Notice& notice);

    bool isShowing() const { return m_current.has_value(); }
    std::optional<Notice> current() const { return m_current; }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

Q_SIGNALS:
    void noticeShown(const qb::Notice& notice);
    void noticeHidden();

private:
    void showNext();
    void present(const Notice& notice);
    // Keeps the bar across the bottom edge of its parent, above its siblings.
    void placeInParent();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* m_label = nullptr;
    QList<Notice> m_queue;
    std::optional<Notice> m_current;
    // Tells a finished wait whether its bar is still the one showing.
    quint64 m_generation = 0;
};

} // namespace qb
