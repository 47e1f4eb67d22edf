// Fresh ids: the canonical lower-case version-4 form, and no id drawn twice, on one thread or on
// several at once (each thread draws from a generator of its own).
#include "utils/uuid.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qb;

TEST(Uuid, FreshIdsAreRandomVersionFourAndNeverRepeat)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::vector<QList<QString>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i) {
                drawn[static_cast<std::size_t>(t)].append(newUuid());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    drawn.push_back({newUuid(), newUuid()});
    QSet<QString> seen;
    for (const QList<QString>& ids : drawn) {
        for (const QString& id : ids) {
            ASSERT_TRUE(isCanonicalUuid(id)) << id.toStdString();
            ASSERT_EQ(id, id.toLower());
            const QUuid uuid(id);
            ASSERT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
            ASSERT_EQ(uuid.variant(), QUuid::DCE) << id.toStdString();
            ASSERT_EQ(uuid.toString(QUuid::WithoutBraces), id);
            seen.insert(id);
        }
    }
    EXPECT_EQ(seen.size(), kThreads * kEach + 2);
}
