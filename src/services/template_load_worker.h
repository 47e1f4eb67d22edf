#pragma once

#include "services/template_filter.h"

#include <functional>
#include <memory>
#include <thread>

namespace qb {

// Reads the Templates folder on a thread of its own, so that a folder of thousands of templates
// never holds the window, makes its catalogue there too (the sorting and duplicate keys), and
// hands it back on the user-interface thread in a later turn. The worker shares nothing with that
// thread but what it posts back: the folder is named before it starts, and the catalogue, never
// changed once made, travels through postToUiThread.
class TemplateLoadWorker
{
public:
    using Done = std::function<void(std::shared_ptr<const TemplateCatalogue>)>;

    TemplateLoadWorker();
    // Stops a load under way and waits for its thread; its catalogue never arrives.
    ~TemplateLoadWorker();
    TemplateLoadWorker(const TemplateLoadWorker&) = delete;
    TemplateLoadWorker& operator=(const TemplateLoadWorker&) = delete;

    // Starts a load; one started before is stopped and its catalogue never arrives. done runs on
    // the user-interface thread, never inside this call; a folder that cannot be made gives an
    // empty catalogue.
    void load(Done done);

private:
    struct Shared;
    void stop();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace qb
