/*
 * Shows transient notices one at a time in a bar along the bottom of the parent. showNotice queues
 * a notice and presents it at once only when nothing is showing. present styles and places the
 * bar, then schedules a wait, after which showNext takes the next queued notice or hides the bar
 * and emits noticeHidden. A generation counter lets only the latest presented notice's wait
 * advance the queue. An event filter on the parent keeps the bar placed across resizes.
 */
#include "ui/widgets/notice_bar.h"

#include "ui/theme/app_theme.h"

#include "utils/async.h"
#include "utils/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>

namespace qb {

QColor noticeBackground(NoticeKind kind)
{
    // Plain, and any value outside the listed kinds, falls through to the plain shade.
    switch (kind) {
    case NoticeKind::success:
        return themeColor(ColorRole::noticeSuccess);
    case NoticeKind::failure:
        return themeColor(ColorRole::noticeFailure);
    case NoticeKind::warning:
        return themeColor(ColorRole::noticeWarning);
    case NoticeKind::plain:
        break;
    }
    return themeColor(ColorRole::noticePlain);
}

QColor noticeBackground(const Notice& notice)
{
    return notice.background ? themeColor(*notice.background) : noticeBackground(notice.kind);
}

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeBar"));
    // Needed for a plain QWidget to paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    hide();
    if (parent) {
        // The parent's resizes re-place the bar; without a parent the bar is never positioned.
        parent->installEventFilter(this);
    }
}

void NoticeBar::showNotice(const Notice& notice)
{
    m_queue.append(notice);
    // Otherwise the notice waits for the showing bar's wait to end.
    if (!m_current) {
        showNext();
    }
}

void NoticeBar::replaceWith(const Notice& notice)
{
    // Clearing the queue and presenting bumps the generation, so the replaced bar's wait ends
    // without advancing.
    m_queue.clear();
    present(notice);
}

void NoticeBar::showNext()
{
    if (m_queue.isEmpty()) {
        m_current.reset();
        hide();
        Q_EMIT noticeHidden();
        return;
    }
    present(m_queue.takeFirst());
}

void NoticeBar::present(const Notice& notice)
{
    m_current = notice;
    // The first notice gets 1 and a replacement gets 2; when the first wait ends it sees 1 ≠ 2 and
    // does nothing.
    const quint64 generation = ++m_generation;
    // The application style sheet stops colours reaching children, so both are set here.
    setStyleSheet(QStringLiteral("#noticeBar { background-color: %1; border-radius: 4px; }"
                                 "#noticeText { color: %2; font-size: 14px; }")
                      .arg(noticeBackground(notice).name(), themeCss(ColorRole::noticeText)));
    m_label->setText(notice.text);
    placeInParent();
    show();
    raise();
    Q_EMIT noticeShown(notice);

    // Guards against the bar being destroyed before the wait ends.
    QPointer<NoticeBar> self(this);
    Scheduler::current().delay(notice.duration).then(uiContext(), [self, generation] {
        if (!self) {
            return;
        }
        // A wait that is already over continues at once; the next bar still waits for its own turn
        // of the event loop so that a queue never unwinds inside showNotice.
        QMetaObject::invokeMethod(
            self,
            [self, generation] {
                if (self && self->m_generation == generation) {
                    self->showNext();
                }
            },
            Qt::QueuedConnection);
    });
}

void NoticeBar::placeInParent()
{
    QWidget* host = parentWidget();
    if (!host) {
        return;
    }
    const int margin = 8;
    const int width = std::max(0, host->width() - 2 * margin);
    // A word-wrapped label gives a height for the given width; if that is not above zero, the
    // hint's height is used instead. On a 400-pixel host the bar is 384 wide at x = 8.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(margin, host->height() - height - margin, width, height);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only a showing bar is moved; a hidden one is placed again in present.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_current) {
        placeInParent();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
