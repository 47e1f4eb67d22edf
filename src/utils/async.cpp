#include "utils/async.h"

#include "utils/log.h"

#include <QEvent>
#include <QThread>

#include <deque>
#include <mutex>

namespace qb {

namespace {

// Lives on the user-interface thread and runs what the other threads left for it.
class UiMailbox final : public QObject
{
public:
    static UiMailbox& instance()
    {
        // Never destroyed: a worker may still send work while the program ends.
        static auto* mailbox = [] {
            auto* made = new UiMailbox;
            if (QCoreApplication* app = QCoreApplication::instance()) {
                made->moveToThread(app->thread());
            }
            return made;
        }();
        return *mailbox;
    }

    void send(std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        // Only this file posts to the mailbox; the event is never read, only delivered.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent* /*wake*/) override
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

private:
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
    qbWarning(category) << context << describeError(error);
}

} // namespace qb
