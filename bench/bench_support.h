#pragma once

// What the benches that measure each case in a process of their own share: the run of a case in a
// child, the wait for the stores' background loads, and the median of a case's runs.

#include <QByteArray>
#include <QCoreApplication>
#include <QFuture>
#include <QList>

#include <algorithm>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qb::bench {

// What a case's process printed on its standard output, and whether it ended with status 0.
struct ChildRun
{
    QByteArray printed;
    bool ok = false;
};

// Runs the program SELF (the bench itself) with ARGS in a process of its own, so that its figures
// are that process's alone, and reads all it prints until it ends.
inline ChildRun runChild(const char* self, const QList<QByteArray>& args)
{
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    // Built before the fork: the child only execs.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self));
    for (const QByteArray& arg : args) {
        argv.push_back(const_cast<char*>(arg.constData()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execv(self, argv.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        run.printed.append(buffer, static_cast<qsizetype>(n));
    }
    close(out[0]);
    if (child < 0) {
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs the event loop until the future has its result (the stores load on workers).
template <typename T> void await(const QFuture<T>& future)
{
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The middle value of a case's runs (the upper one of an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace qb::bench
