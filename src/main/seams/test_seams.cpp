#include "main/test_seams.h"

#include "utils/clock.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace qb {

namespace {

// Read at every look, from any thread: it holds nothing that changes.
class FileClock final : public Clock
{
public:
    explicit FileClock(QString path) : m_path(std::move(path)) {}

    QDateTime now() const override
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QDateTime pinned =
                QDateTime::fromString(QString::fromUtf8(file.readAll()).trimmed(), Qt::ISODate);
            if (pinned.isValid()) {
                return pinned.toLocalTime();
            }
        }
        return QDateTime::currentDateTime();
    }

private:
    QString m_path;
};

} // namespace

void installTestClock()
{
    const QString path = qEnvironmentVariable("QB_TEST_CLOCK_FILE");
    if (path.isEmpty()) {
        return;
    }
    static const FileClock clock(path);
    Clock::setCurrent(&clock);
}

QList<QByteArray> testTrustedRootsPem()
{
    const QString path = qEnvironmentVariable("QB_TEST_TRUSTED_ROOTS");
    if (path.isEmpty()) {
        return {};
    }
    QFile file(path);
    // An empty certificate adds no trust: a file that cannot be read leaves nothing trusted rather
    // than falling back to the system's roots.
    return {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
}

} // namespace qb
