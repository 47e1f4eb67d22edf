#pragma once

#include "services/template_panel_loader.h"

#include <QList>

#include <functional>
#include <memory>
#include <thread>

namespace qb {

// Reads the Templates folder on a thread of its own, so that a folder of thousands of templates
// never holds the window, and hands the groups back on the user-interface thread in a later turn.
// The worker shares nothing with that thread but what it posts back: the folder is named before
// it starts, and its groups travel through postToUiThread.
class TemplateLoadWorker
{
public:
    using Done = std::function<void(QList<TemplateGroup>)>;

    TemplateLoadWorker();
    // Stops a load under way and waits for its thread; its groups never arrive.
    ~TemplateLoadWorker();
    TemplateLoadWorker(const TemplateLoadWorker&) = delete;
    TemplateLoadWorker& operator=(const TemplateLoadWorker&) = delete;

    // Starts a load; one started before is stopped and its groups never arrive. done runs on the
    // user-interface thread, never inside this call; a folder that cannot be made gives no groups.
    void load(Done done);

private:
    struct Shared;
    void stop();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace qb
