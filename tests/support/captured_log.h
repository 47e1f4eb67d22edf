#pragma once

#include <QStringList>
#include <QtGlobal>

namespace qb::test {

// Collects every message logged while it lives, instead of printing it.
class CapturedLog
{
public:
    CapturedLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace qb::test
