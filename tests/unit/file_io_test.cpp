#include "utils/file_io.h"

#include "support/async_wait.h"
#include "support/scoped_tmpfs.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace qb;

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

#define QB_REQUIRE_TMPFS(fs)                                                                                 \
    if (!(fs).mounted()) {                                                                                   \
        GTEST_SKIP() << "needs a real tmpfs: " << (fs).skipReason().toStdString();                           \
    }

} // namespace

// The sizes at which the buffered QSaveFile of Qt 6.4 renamed an empty file over the old one and
// reported success: from a few bytes up to its 16 KiB buffer, and one past it.
TEST(FileIoFullDisk, AWriteThatDoesNotFitLeavesTheOldFileAndSaysWhy)
{
    test::ScopedTmpfs fs;
    QB_REQUIRE_TMPFS(fs);
    const QString path = QDir(fs.path()).filePath("panels.json");
    const QByteArray old = "[\"the panels as they were\"]";
    fileio::writeFile(path, old);
    ASSERT_TRUE(fs.fill());

    for (const qsizetype size : {qsizetype(1), qsizetype(100), qsizetype(4096), qsizetype(16384),
                                 qsizetype(16385), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        try {
            fileio::writeFile(path, QByteArray(size, 'x'));
            ADD_FAILURE() << "the write reported success on a full disk";
        } catch (const fileio::FileError& e) {
            EXPECT_EQ(e.reason(), "No space left on device");
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        EXPECT_EQ(test::readFile(path), old);
        // No temporary file is left beside it.
        EXPECT_EQ(entriesOf(fs.path()), QStringList({".filler", "panels.json"}));
    }
}

TEST(FileIoFullDisk, ACopyThatDoesNotFitLeavesNothing)
{
    test::ScopedTmpfs fs;
    QB_REQUIRE_TMPFS(fs);
    QTemporaryDir elsewhere;
    const QString source = QDir(elsewhere.path()).filePath("source.json");
    test::writeFile(source, QByteArray(100, 'y'));
    ASSERT_TRUE(fs.fill());

    const QString target = QDir(fs.path()).filePath("copy.json");
    EXPECT_THROW(fileio::copyFile(source, target), fileio::FileError);
    EXPECT_EQ(entriesOf(fs.path()), QStringList({".filler"}));
}

TEST(FileIoReadOnly, AWriteIntoAReadOnlyFolderLeavesTheOldFileAndSaysWhy)
{
    test::ScopedTmpfs fs;
    QB_REQUIRE_TMPFS(fs);
    const QString path = QDir(fs.path()).filePath("preferences.json");
    fileio::writeFile(path, "{}");
    ASSERT_TRUE(fs.makeReadOnly());

    try {
        fileio::writeFile(path, "{\"a\": 1}");
        ADD_FAILURE() << "the write reported success on a read-only folder";
    } catch (const fileio::FileError& e) {
        EXPECT_EQ(e.reason(), "Read-only file system");
    }
    EXPECT_EQ(test::readFile(path), "{}");
    EXPECT_THROW(fileio::makeFolder(QDir(fs.path()).filePath("Backups")), fileio::FileError);
}

TEST(FileIo, AWriteReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("a.json");
    fileio::writeFile(path, QByteArray(100000, 'a'));
    fileio::writeFile(path, "short");
    EXPECT_EQ(test::readFile(path), "short");
    fileio::writeFile(path, QByteArray());
    EXPECT_EQ(test::readFile(path), QByteArray());
}

namespace {

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

// A large file that is replaced is held open across the rename and let go afterwards, on a thread
// of its own: none of them stays open, and a reader that still had the old file open keeps
// reading the old bytes whole.
TEST(FileIo, ReplacedLargeFilesAreLetGoAndOpenReadersKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("panels.json");
    const QByteArray first(3 * 1024 * 1024, 'a');
    fileio::writeFile(path, first);
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const int before = openDescriptors();

    for (int i = 0; i < 20; ++i) {
        fileio::writeFile(path, QByteArray(2 * 1024 * 1024 + i, static_cast<char>('b' + i)));
    }
    EXPECT_EQ(test::readFile(path), QByteArray(2 * 1024 * 1024 + 19, static_cast<char>('b' + 19)));
    EXPECT_TRUE(test::waitUntil([&] { return openDescriptors() <= before; }))
        << openDescriptors() << " open, " << before << " before";
    EXPECT_EQ(reader.readAll(), first);
}

// Whatever stands where the file goes, the write neither blocks nor leaves it half replaced.
TEST(FileIo, AWriteOverAFifoReplacesItWithoutBlocking)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("panels.json");
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    fileio::writeFile(path, "[]");
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(test::readFile(path), "[]");
}

struct ReadCase
{
    const char* name;
    // Makes the thing at path; false when this system cannot make it.
    std::function<bool(const QString& path)> make;
    // Empty: the read succeeds.
    QString reason;
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileIoRead : public ::testing::TestWithParam<ReadCase>
{
};

// What a user can hand the program where a file was expected. The refusals come before anything
// is read, so none of them blocks (a fifo) or grows without end (a device).
TEST_P(FileIoRead, ReadsRegularFilesAndRefusesTheRest)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("panel.pnx");
    if (!GetParam().make(path)) {
        GTEST_SKIP() << "cannot make this kind of file here";
    }
    const qint64 limit = 1024 * 1024;
    if (GetParam().reason.isEmpty()) {
        EXPECT_EQ(fileio::readFile(path, limit).size(), QFileInfo(path).size());
        return;
    }
    try {
        fileio::readFile(path, limit);
        ADD_FAILURE() << "read";
    } catch (const fileio::FileError& e) {
        EXPECT_TRUE(e.reason().startsWith(GetParam().reason)) << e.reason().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileIoRead,
    ::testing::Values(
        ReadCase{"a regular file",
                 [](const QString& p) {
                     QFile f(p);
                     return f.open(QIODevice::WriteOnly) && f.resize(1000);
                 },
                 {}},
        ReadCase{"a file of exactly the limit",
                 [](const QString& p) {
                     QFile f(p);
                     return f.open(QIODevice::WriteOnly) && f.resize(1024 * 1024);
                 },
                 {}},
        ReadCase{"a file one byte over the limit",
                 [](const QString& p) {
                     QFile f(p);
                     return f.open(QIODevice::WriteOnly) && f.resize(1024 * 1024 + 1);
                 },
                 "File too large"},
        ReadCase{"a fifo", [](const QString& p) { return ::mkfifo(p.toLocal8Bit().constData(), 0600) == 0; },
                 "Not a regular file"},
        ReadCase{"a link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); },
                 "Not a regular file"},
        ReadCase{"a folder", [](const QString& p) { return QDir().mkdir(p); }, "Not a regular file"},
        ReadCase{"nothing", [](const QString&) { return true; }, "No such file"},
        ReadCase{"a dangling link", [](const QString& p) { return QFile::link(p + ".gone", p); },
                 "No such file"}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(FileIo, AFiftyMegabyteFileIsReadUnderTheDefaultLimit)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("large.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(50LL * 1024 * 1024));
    }
    EXPECT_EQ(fileio::readFile(path).size(), 50LL * 1024 * 1024);
}
