// End-to-end tests run against a private X server with a window manager, which this main starts
// before the Qt application connects to it and stops afterwards.

#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// In a ThreadSanitizer build the programs the tests start (the notes client, the clipboard tool)
// write their reports to files in the folder: the tests end them with a signal, so their exit
// codes carry nothing. This process reads its options at its own start and keeps reporting on
// standard error and in its exit code. Other builds ignore the variable.
void sendChildReportsTo(const QTemporaryDir& folder)
{
    QByteArray options = qgetenv("TSAN_OPTIONS");
    options += " log_path=" + QFile::encodeName(folder.filePath(QStringLiteral("sanitizer")));
    qputenv("TSAN_OPTIONS", options);
}

// Prints each report the programs left; false when there is one.
bool noChildReports(const QTemporaryDir& folder)
{
    const QDir dir(folder.path());
    const QStringList logs = dir.entryList({QStringLiteral("sanitizer.*")}, QDir::Files, QDir::Name);
    for (const QString& name : logs) {
        QFile log(dir.filePath(name));
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(unreadable)");
        std::fprintf(stderr, "FAILED: a sanitizer report from a program the tests started (%s):\n%s\n",
                     qPrintable(name), text.constData());
    }
    return logs.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const QTemporaryDir childReports;
    if (!childReports.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", qPrintable(childReports.errorString()));
        return 1;
    }
    sendChildReportsTo(childReports);
    qb::test::XSession session;
    std::string error;
    if (!session.start(error)) {
        std::fprintf(stderr, "cannot start the X session: %s\n", error.c_str());
        return 1;
    }
    session.useForThisProcess();
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    session.stop();
    if (!noChildReports(childReports)) {
        rc = 1;
    }
    return rc;
}
