#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace qb::test {

// A private X server (Xvfb on a free display number) with an optional window manager, for
// end-to-end tests and benchmarks. Stopped, with its children, when the object goes.
class XSession
{
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() { stop(); }

    // extraServerArgs go to Xvfb (e.g. "-extension", "XTEST"). False and a reason on failure.
    bool start(std::string& error, bool withWindowManager = true,
               const std::vector<std::string>& extraServerArgs = {});
    void stop();
    // Points this process's Qt and Xlib at the session, with no input method between the keys
    // and the text fields.
    void useForThisProcess() const;
    // ":N"
    const std::string& displayName() const { return m_display; }

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};

} // namespace qb::test
