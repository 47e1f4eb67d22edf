#pragma once

#include "services/backup_manager.h"
#include "services/launch_file_service.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "stores/panels_store.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/scoped_support_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace qb::test {

// The store with its state open to tests, for panel-list changes that have no operation here.
class TestPanelsStore final : public PanelsStore
{
public:
    using PanelsStore::PanelsStore;
    void replacePanels(const QList<PanelDefinition>& panels)
    {
        setState(state().copyWith({.panels = panels}));
    }
};

// Records every write of the panel file, fails the ones the test asks to, else writes; can run
// something of the test's in the middle of the next write.
class RecordingPanelsWriter
{
public:
    explicit RecordingPanelsWriter(StorageService& storage) : m_storage(storage) {}

    void write(const QList<PanelDefinition>& panels)
    {
        writes.append(panels);
        if (duringNextWrite) {
            std::exchange(duringNextWrite, {})();
        }
        if (failNext > 0) {
            --failNext;
            throw Error(QStringLiteral("disk full"));
        }
        m_storage.savePanels(panels);
    }

    QList<QList<PanelDefinition>> writes;
    int failNext = 0;
    std::function<void()> duringNextWrite;

private:
    StorageService& m_storage;
};

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

inline PanelButton button(const QString& label, double x = 20, double y = 20, double width = 60,
                          double height = 30)
{
    return PanelButton(std::nullopt, label, label + QStringLiteral(" text"), x, y, width, height);
}

inline PanelDefinition panel(const QString& title, QList<PanelButton> buttons = {})
{
    return PanelDefinition(std::nullopt, title, std::nullopt, std::move(buttons));
}

inline QStringList titles(const QList<PanelDefinition>& panels)
{
    QStringList result;
    for (const PanelDefinition& p : panels) {
        result.append(p.title());
    }
    return result;
}

inline QStringList labels(const QList<PanelButton>& buttons)
{
    QStringList result;
    for (const PanelButton& b : buttons) {
        result.append(b.label());
    }
    return result;
}

// A support folder of its own, a pinned clock and a store built from these on demand, with what it
// says about editing recorded.
class PanelsStoreTest : public ::testing::Test
{
protected:
    PanelsStoreTest() : time(QDateTime(QDate(2026, 3, 4), QTime(9, 0))), writer(storage)
    {
        storage.initialize();
        backups = std::make_unique<BackupManager>(backupRoot());
        // Automatic snapshots only where a test asks for them.
        settings.autoBackupEnabled = false;
    }
    ~PanelsStoreTest() override { store.reset(); }

    QString backupRoot() const { return support.supportFolder() + QStringLiteral("/Backups"); }
    QString snapshotsFolder() const { return backupRoot() + QStringLiteral("/Snapshots"); }
    QString templatesFolder() const { return support.supportFolder() + QStringLiteral("/Templates"); }
    QString panelsFile() const { return storage.panelsFilePath(); }

    void writePanelsFile(const QList<PanelDefinition>& panels)
    {
        writeBytes(panelsFile(), PanelsFile::encode(panels));
    }
    QList<PanelDefinition> panelsOnDisk() const { return PanelsFile::decode(readBytes(panelsFile())).panels; }

    // The fixture's storage, backups, launch file, settings and recording writer.
    PanelsStore::Collaborators collaborators()
    {
        PanelsStore::Collaborators c;
        c.storage = &storage;
        c.backups = backups.get();
        c.launchFile = &launch;
        c.settings = [this] {
            return settings;
        };
        c.writePanels = [this](const QList<PanelDefinition>& panels) {
            writer.write(panels);
        };
        if (!defaultPanelsFolder.isEmpty()) {
            c.defaultPanelsFolder = defaultPanelsFolder;
        }
        return c;
    }

    // Waits for the load unless told not to (a test looking at the store while it loads).
    TestPanelsStore& open(bool waitForLoad = true)
    {
        store = std::make_unique<TestPanelsStore>(collaborators());
        EditingSignals* editing = store->editingSignals();
        QObject::connect(editing, &EditingSignals::editingBegan,
                         [this] { noteEditing(QStringLiteral("began")); });
        QObject::connect(editing, &EditingSignals::editingEnded,
                         [this] { noteEditing(QStringLiteral("ended")); });
        if (waitForLoad) {
            EXPECT_TRUE(waitFor(store->loading()));
        }
        return *store;
    }

    // Opens the store on a panel file holding these panels.
    TestPanelsStore& openWith(const QList<PanelDefinition>& panels)
    {
        writePanelsFile(panels);
        return open();
    }

    template <typename T> void await(QFuture<T> future) { ASSERT_TRUE(waitFor(future)); }

    // Turns the event loop until the Templates refresh after the last load has run to its end.
    bool waitForTemplates(int boundMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (store->isRefreshingTemplates()) {
            if (timer.elapsed() > boundMs) {
                return false;
            }
            QCoreApplication::processEvents();
        }
        return true;
    }

    void noteEditing(const QString& said)
    {
        editingSaid.append(said + (store->state().isEditing ? QStringLiteral(" in edit mode")
                                                            : QStringLiteral(" in view mode")));
    }

    ScopedTime time;
    ScopedSupportFolder support;
    StorageService storage;
    std::unique_ptr<BackupManager> backups;
    LaunchFileService launch;
    SettingsState settings;
    RecordingPanelsWriter writer;
    QString defaultPanelsFolder;
    std::unique_ptr<TestPanelsStore> store;
    // Each editing signal of the store, with the mode its state showed at that moment.
    QStringList editingSaid;
};

} // namespace qb::test
