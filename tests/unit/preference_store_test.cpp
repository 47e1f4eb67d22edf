/*
 * Tests PreferenceStore, which open loads from a JSON file and which writes that file when a value
 * changes. The fixture points at a file below a scratch folder and offers raw reads and writes of
 * bytes, so tests can inspect the stored text and plant broken content. The shared store that
 * instance() gives lives in the support folder. It is checked for its path, for its use by
 * BackupManager and for its creation from several threads at once.
 */
#include "services/backup_manager.h"
#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "support/scoped_support_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using qb::PreferenceKeys;
using qb::PreferenceStore;
using qb::test::throws;

namespace {

class PreferenceStoreTest : public ::testing::Test
{
protected:
    // Nothing makes the prefs folder beforehand, so the store has to create it on its first write.
    QString path() const { return support.scratch() + "/prefs/preferences.json"; }
    QByteArray fileText() const
    {
        // Returns empty bytes when the file cannot be opened, so a missing file and an empty one
        // read the same.
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QString& filePath, const QByteArray& bytes)
    {
        // Makes the parent folders first. An ASSERT that fails inside this void helper ends only
        // the helper, not the calling test.
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives the scratch and support folders that every path here is built from.
    qb::test::ScopedSupportFolder support;
};

} // namespace

TEST_F(PreferenceStoreTest, ValuesKeepTheirTypesAcrossReopening)
{
    auto store = PreferenceStore::open(path());
    EXPECT_TRUE(store->keys().isEmpty());
    // throws runs the call and reports whether it threw, so a failed write shows as a plain
    // expectation failure.
    EXPECT_FALSE(throws([&] { store->setString(PreferenceKeys::fontFamily, "Noto Sans ü"); }));
    EXPECT_FALSE(throws([&] { store->setDouble(PreferenceKeys::hoverMagnification, 20.0); }));
    EXPECT_FALSE(throws([&] { store->setInt(PreferenceKeys::backupsToRetain, 12); }));
    EXPECT_FALSE(throws([&] { store->setBool(PreferenceKeys::simpleMode, false); }));
    // Written at once: the file already holds everything, the real with its decimal point.
    EXPECT_TRUE(fileText().contains("\"settings.hoverMagnification\": 20.0"));

    auto reopened = PreferenceStore::open(path());
    EXPECT_EQ(reopened->stringValue(PreferenceKeys::fontFamily), QString("Noto Sans ü"));
    EXPECT_EQ(reopened->doubleValue(PreferenceKeys::hoverMagnification), 20.0);
    EXPECT_EQ(reopened->intValue(PreferenceKeys::backupsToRetain), 12);
    EXPECT_EQ(reopened->boolValue(PreferenceKeys::simpleMode), false);
    // A key that was never stored reads as empty rather than throwing.
    EXPECT_EQ(reopened->stringValue("absent"), std::nullopt);

    // A whole number is a real too; nothing else crosses types.
    EXPECT_EQ(reopened->doubleValue(PreferenceKeys::backupsToRetain), 12.0);
    EXPECT_THROW(reopened->intValue(PreferenceKeys::hoverMagnification), qb::Error);
    EXPECT_THROW(reopened->stringValue(PreferenceKeys::backupsToRetain), qb::Error);
    EXPECT_THROW(reopened->boolValue(PreferenceKeys::fontFamily), qb::Error);
    EXPECT_THROW(reopened->intValue(PreferenceKeys::simpleMode), qb::Error);
}

TEST_F(PreferenceStoreTest, RemovedKeysStayRemoved)
{
    auto store = PreferenceStore::open(path());
    ASSERT_FALSE(throws([&] { store->setString(PreferenceKeys::customBackupFolder, "/tmp/x"); }));
    ASSERT_FALSE(throws([&] { store->setString(PreferenceKeys::quickActionCustomText(2), "Left"); }));
    EXPECT_FALSE(throws([&] { store->remove(PreferenceKeys::customBackupFolder); }));
    // Removing a key that was never stored is not an error.
    EXPECT_FALSE(throws([&] { store->remove("never stored"); }));
    EXPECT_FALSE(store->contains(PreferenceKeys::customBackupFolder));
    auto reopened = PreferenceStore::open(path());
    // The quick-action key has no "settings." prefix, so the listing holds the key exactly as
    // PreferenceKeys spells it.
    EXPECT_EQ(reopened->keys(), QStringList{"quickAction_customText_2"});
}

TEST_F(PreferenceStoreTest, FailedWriteIsReportedAndChangesNothing)
{
    // Tests run as root, so a read-only folder would still be writable; a folder below a plain
    // file never is.
    writeFile(support.scratch() + "/plain", "x");
    // open succeeds even though "plain" is a file; the failure shows only when a value is written.
    auto store = PreferenceStore::open(support.scratch() + "/plain/preferences.json");
    QString message;
    EXPECT_TRUE(throws([&] { store->setBool(PreferenceKeys::simpleMode, true); }, &message));
    EXPECT_FALSE(message.isEmpty());
    // The failed write also leaves the in-memory store without the key.
    EXPECT_FALSE(store->contains(PreferenceKeys::simpleMode));
    EXPECT_TRUE(throws([&] { store->setDouble(PreferenceKeys::navPillScale, std::nan("")); }));
}

TEST_F(PreferenceStoreTest, UnreadableFileIsAnErrorAndLeftAlone)
{
    // A truncated object, a top-level array and a top-level string are each refused, so more than
    // input that fails to parse is rejected.
    for (const QByteArray& bytes : {QByteArray("{\"a\": "), QByteArray("[1, 2]"), QByteArray("\"text\"")}) {
        writeFile(path(), bytes);
        EXPECT_THROW(PreferenceStore::open(path()), qb::Error) << bytes.constData();
        // The refused file is left byte for byte as it was.
        EXPECT_EQ(fileText(), bytes);
    }
}

TEST_F(PreferenceStoreTest, SharedStoreLivesInTheSupportFolder)
{
    const std::shared_ptr<PreferenceStore> store = PreferenceStore::instance();
    EXPECT_EQ(store->filePath(), support.supportFolder() + "/preferences.json");

    // Nothing is stored yet, so no custom backup folder is read.
    EXPECT_EQ(qb::BackupManager::readCustomFolderFromPrefs(), std::nullopt);

    ASSERT_FALSE(throws([&] { store->setString("settings.customBackupFolder", "/data/backups"); }));
    EXPECT_EQ(qb::BackupManager::readCustomFolderFromPrefs(), QString("/data/backups"));

    // A value of the wrong type reads as nothing rather than failing the load.
    ASSERT_FALSE(throws([&] { store->setInt("settings.customBackupFolder", 3); }));
    EXPECT_EQ(qb::BackupManager::readCustomFolderFromPrefs(), std::nullopt);
}

TEST_F(PreferenceStoreTest, ThreadsReachingTheSharedStoreAtOnceShareOneStore)
{
    // Start-up reaches it from its data thread and the user-interface thread together; each must
    // get the one store, not one of its own or a pointer half written (ThreadSanitizer sees that).
    writeFile(support.supportFolder() + "/preferences.json", R"({"settings.localeCode": "de"})");
    constexpr int kThreads = 8;
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<std::shared_ptr<PreferenceStore>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[static_cast<size_t>(i)] = PreferenceStore::instance(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::shared_ptr<PreferenceStore>& store : seen) {
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store, seen.front());
    }
    // The file written before the threads started was loaded by the one store they share.
    EXPECT_EQ(seen.front()->stringValue("settings.localeCode"), QString("de"));

    PreferenceStore::resetInstance();
    // After the reset, instance() builds a new store rather than handing back the old one.
    EXPECT_NE(PreferenceStore::instance(), seen.front());
}

TEST(PreferenceKeys, DerivedKeysAreSpelledOut)
{
    // The index is written into the key as given, with no padding.
    EXPECT_EQ(PreferenceKeys::customSizeWidth(1), "settings.customSize1Width");
    EXPECT_EQ(PreferenceKeys::customSizeHeight(3), "settings.customSize3Height");
    EXPECT_EQ(PreferenceKeys::quickActionCustomText(5), "quickAction_customText_5");
    EXPECT_EQ(PreferenceKeys::quickActions, "quickActions");
    EXPECT_EQ(PreferenceKeys::autoTypingSpeedMS, "settings.autoTypingSpeedMS");
}
