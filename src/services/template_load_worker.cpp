#include "services/template_load_worker.h"

#include "utils/async.h"
#include "utils/log.h"

#include <atomic>

namespace qb {

// What one load's thread and the user-interface thread both see. The thread reads only the flag;
// the rest is touched on the user-interface thread alone.
struct TemplateLoadWorker::Shared
{
    std::atomic<bool> stopped{false};
    Done done;
};

TemplateLoadWorker::TemplateLoadWorker() : m_shared(std::make_shared<Shared>()) {}

TemplateLoadWorker::~TemplateLoadWorker()
{
    stop();
}

void TemplateLoadWorker::stop()
{
    m_shared->stopped = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TemplateLoadWorker::load(Done done)
{
    stop();
    // A fresh record for this load: a report of the one before holds the old record, whose
    // callback is gone.
    m_shared->done = nullptr;
    m_shared = std::make_shared<Shared>();
    m_shared->done = std::move(done);
    const std::weak_ptr<Shared> target = m_shared;

    QString folder;
    try {
        folder = TemplatePanelLoader::getTemplatesDirectory();
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "❌ Error reading the templates folder: " << logText(e);
        postToUiThread([target] {
            if (const auto shared = target.lock(); shared && shared->done) {
                shared->done(std::make_shared<const TemplateCatalogue>());
            }
        });
        return;
    }
    // The thread holds its own reference to the flag, never to the record's other fields.
    std::shared_ptr<Shared> flagOwner = m_shared;
    m_thread = std::thread([folder, flagOwner = std::move(flagOwner), target]() mutable {
        const auto stopped = [&flagOwner] {
            return flagOwner->stopped.load();
        };
        std::shared_ptr<const TemplateCatalogue> catalogue = std::make_shared<const TemplateCatalogue>(
            TemplatePanelLoader::loadTemplatesFrom(folder, stopped));
        const bool wasStopped = stopped();
        flagOwner.reset();
        if (wasStopped) {
            return;
        }
        postToUiThread([target, catalogue = std::move(catalogue)]() mutable {
            if (const auto shared = target.lock(); shared && shared->done) {
                const Done done = shared->done;
                done(std::move(catalogue));
            }
        });
    });
}

} // namespace qb
