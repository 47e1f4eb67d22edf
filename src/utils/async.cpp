#include "utils/async.h"

#include "utils/log.h"

#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>

namespace qb {

namespace {

// Lives on the user-interface thread and runs what the other threads left for it. A worker wakes
// it by starting its timer through Qt's call by name, so every object of that call is made and
// freed inside Qt and the user-interface thread reads nothing a worker allocated but the queue.
class UiMailbox
{
public:
    static UiMailbox& instance()
    {
        // Never destroyed: a worker may still send work while the program ends.
        static auto* mailbox = new UiMailbox;
        return *mailbox;
    }

    void send(std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        QMetaObject::invokeMethod(&m_wake, "start", Qt::QueuedConnection);
    }

private:
    UiMailbox()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            m_wake.moveToThread(app->thread());
        }
        m_wake.setSingleShot(true);
        m_wake.setInterval(0);
        QObject::connect(&m_wake, &QTimer::timeout, &m_wake, [this] { drain(); });
    }

    void drain()
    {
        std::deque<std::function<void()>> work;
        {
            const std::lock_guard lock(m_mutex);
            work.swap(m_work);
        }
        for (std::function<void()>& job : work) {
            job();
        }
    }

    QTimer m_wake;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

// Made as the application starts, on its thread, before any worker can send to it.
void makeUiMailbox()
{
    UiMailbox::instance();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(makeUiMailbox)

void postToUiThread(std::function<void()> work)
{
    UiMailbox::instance().send(std::move(work));
}

QString describeError(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logError(LogCategory category, const char* context, const std::exception_ptr& error)
{
    qbWarning(category) << context << logText(error);
}

} // namespace qb
