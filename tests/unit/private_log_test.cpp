// What the user wrote never reaches the log: each reader is fed a file that holds a marker where
// the parser stops (so that an excerpt of the input would carry it), in a title, and in the file's
// name, and no line it logs may hold the marker.

#include "models/panel_definition.h"
#include "services/backup_manager.h"
#include "services/image_cache.h"
#include "services/panel_transfer_service.h"
#include "services/preference_store.h"
#include "services/storage_service.h"
#include "services/template_panel_loader.h"
#include "support/captured_log.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/json.h"
#include "utils/log.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

// The text that no log line may carry; the per-line check looks for its first word.
constexpr char kMarker[] = "PT-SECRET suicidal ideation";

// A control character inside a string: the parser's message would quote the string up to it.
QByteArray brokenJson(const QByteArray& before = "[{\"title\": \"")
{
    return before + kMarker + "\n\"}]";
}

// One way of reading user data that may log, together with the line it must log.
struct Reader
{
    const char* name;
    // Feeds the reader its file inside the support folder and runs it.
    std::function<void(const test::ScopedSupportFolder&)> run;
    // What its line says of the file, so that a reader that logs nothing does not pass unseen.
    const char* expected;
};

// Path of a file under the support folder, where the reader looks for it.
QString supportFile(const test::ScopedSupportFolder& support, const QString& relative)
{
    return QDir(support.supportFolder()).filePath(relative);
}

// Each entry writes its file, runs the code that reads it, and expects a log line that names the
// file by kind and never by path.
const Reader kReaders[] = {
    {"the panel file",
     [](const test::ScopedSupportFolder& support) {
         StorageService storage;
         storage.initialize();
         test::writeFile(supportFile(support, "panels.json"), brokenJson());
         // The backups folder sits in scratch, so its path is among those no line may hold.
         storage.loadPanelsAtOnce(QDir(support.scratch()).filePath("Backups"));
     },
     "the panel file: parse error at line 2, column 0 (byte "},
    {"a panel entry of the wrong kind",
     [](const test::ScopedSupportFolder& support) {
         StorageService storage;
         storage.initialize();
         // A good entry, one whose buttons are a string, and a bare string, with the marker in the
         // bad entries' text.
         test::writeFile(supportFile(support, "panels.json"),
                         QByteArray("[{\"id\": \"a\", \"title\": \"ok\"}, {\"id\": \"b\", \"title\": \"") +
                             kMarker + "\", \"buttons\": \"" + kMarker + "\"}, \"" + kMarker + "\"]");
         storage.loadPanelsAtOnce(QDir(support.scratch()).filePath("Backups"));
     },
     "Skipping unreadable panel entry"},
    {"the preference file",
     [](const test::ScopedSupportFolder& support) {
         const QString path = supportFile(support, "preferences.json");
         test::writeFile(path, brokenJson("{\"settings.fontFamily\": \""));
         // tryLogged catches the failure of open and logs it under lcStores after the prefix.
         tryLogged(lcStores, "Error loading settings: ", [&] { PreferenceStore::open(path); });
     },
     "the preference file: parse error at line 2"},
    {"a template in the templates folder",
     [](const test::ScopedSupportFolder&) {
         // The marker is in the template's file name as well as in its text.
         test::writeFile(
             QDir(TemplatePanelLoader::getTemplatesDirectory()).filePath(QString::fromUtf8(kMarker) + ".pnx"),
             brokenJson("{\"title\": \""));
         TemplatePanelLoader::loadAllTemplates();
     },
     "a template: parse error at line 2"},
    {"a template dropped on the panel builder",
     [](const test::ScopedSupportFolder& support) {
         const QString path = QDir(support.scratch()).filePath(QString::fromUtf8(kMarker) + ".pnx");
         test::writeFile(path, brokenJson("{\"title\": \""));
         try {
             TemplatePanelLoader::importFromFile(path);
         } catch (const std::exception& e) {
             // Caught and logged here through readFailure, so the line checked is the one
             // readFailure builds from the exception.
             qbWarning(lcUi) << "Error importing " << readFailure("a template", e);
         }
     },
     "a template: parse error at line 2"},
    {"a panel file to import",
     [](const test::ScopedSupportFolder& support) {
         // The file's name carries the marker, so a message quoting the path would fail.
         const QString path = QDir(support.scratch()).filePath(QString::fromUtf8(kMarker) + ".pnx");
         test::writeFile(path, brokenJson("{\"title\": \""));
         tryLogged(lcStores, "Error importing panel from path: ", [&] {
             return PanelTransferService::readPanelObjects(path).size();
         });
     },
     "parse error at line 2"},
    {"a panel image that is no image",
     [](const test::ScopedSupportFolder& support) {
         const QString path = QDir(support.scratch()).filePath(QString::fromUtf8(kMarker) + ".png");
         // The marker is both the name and the whole content, which is no image data.
         test::writeFile(path, kMarker);
         ImageCache::decode(path, QSize(40, 40));
     },
     "A panel image is not readable"},
    {"interactive panel data that does not read",
     [](const test::ScopedSupportFolder&) {
         // The expected line says the interactive data is kept though unreadable; the marker sits
         // in it and in the title.
         json::Json panel = json::parse(QByteArray("{\"id\": \"p\", \"title\": \"") + kMarker +
                                        "\", \"interactiveSpec\": {\"categoryOrder\": \"" + kMarker + "\"}}");
         PanelDefinition::fromJson(panel);
     },
     "Keeping unreadable interactive panel data"},
    {"the backup of a panel whose history folder cannot be made",
     [](const test::ScopedSupportFolder& support) {
         const QString chosen = QDir(support.scratch()).filePath("chosen");
         // A file where the panels' history folders belong.
         test::writeFile(QDir(chosen).filePath("Panels"), "not a folder");
         json::Json panel = json::parse(QByteArray("{\"id\": \"p\", \"title\": \"") + kMarker + "\"}");
         // backupPanel is expected to log its failure with the error prefix rather than let it out
         // of the test.
         BackupManager(QDir(support.scratch()).filePath("Backups"))
             .backupPanel(PanelDefinition::fromJson(panel), chosen);
     },
     "Error backing up a panel: "},
};

// Runs NoLineHoldsWhatTheFileHolds once for each entry of kReaders.
class PrivateLog : public ::testing::TestWithParam<Reader>
{
};

} // namespace

TEST_P(PrivateLog, NoLineHoldsWhatTheFileHolds)
{
    const Reader& reader = GetParam();
    const test::ScopedSupportFolder support;
    QStringList lines;
    {
        const test::CapturedLog log;
        reader.run(support);
        lines = test::CapturedLog::lines();
    }
    const QString joined = lines.join('\n');
    // Fails a reader that logs nothing or logs a different line, which the checks below alone
    // would let pass.
    EXPECT_TRUE(joined.contains(QString::fromUtf8(reader.expected))) << joined.toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("PT-SECRET")) << line.toStdString();
        // Nor the folders, whose paths hold the user's login name.
        EXPECT_FALSE(line.contains(support.scratch())) << line.toStdString();
        // "last read" introduces the parser's excerpt of the input, so its absence shows the
        // excerpt was cut.
        EXPECT_FALSE(line.contains("last read")) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, PrivateLog, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& param) {
                             // Named by index, since reader names hold spaces that test names may
                             // not.
                             return "Reader" + std::to_string(param.index);
                         });

TEST(PrivateLog, ParseErrorsGivePositionAndKindWithoutTheText)
{
    struct Case
    {
        QByteArray text;
        const char* expected;
    };
    // Columns and bytes count from 1: in "[\"ok\", tru;" the semicolon is character 11, and "[1,
    // 2" has 5 characters, so the end of input is at column 6.
    const Case cases[] = {
        {brokenJson(), "parse error at line 2, column 0 (byte 40): syntax error while parsing value - "
                       "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n"},
        // The lexer's message is followed by what was expected: everything from the excerpt on goes,
        // so that input that looks like the tail cannot smuggle text past it.
        {QByteArray("[\"ok\", tru; expected '") + kMarker + "']",
         "parse error at line 1, column 11 (byte 11): "
         "syntax error while parsing value - invalid literal"},
        {"[1, 2",
         "parse error at line 1, column 6 (byte 6): syntax error while parsing array - unexpected end of "
         "input; expected ']'"},
    };
    for (const Case& c : cases) {
        try {
            json::parse(c.text);
            // Every case is broken JSON, so reaching this line is a failure.
            ADD_FAILURE() << c.text.toStdString();
        } catch (const json::JsonError& e) {
            // readFailure puts the given name and a colon before the cleaned message.
            EXPECT_EQ(readFailure("the panel file", e).toStdString(),
                      std::string("the panel file: ") + c.expected);
        }
    }
}

TEST(PrivateLog, FileErrorsGiveTheSystemsReasonWithoutThePath)
{
    const test::ScopedSupportFolder support;
    // The marker names a folder that does not exist, so the write fails with no such file.
    const QString path = QDir(support.scratch()).filePath(QString::fromUtf8(kMarker) + "/panels.json");
    try {
        fileio::writeFile(path, "[]");
        FAIL();
    } catch (const std::exception& e) {
        // readFailure also takes the current exception; only the system's reason follows the name,
        // never the path.
        EXPECT_EQ(readFailure("the panel file", std::current_exception()),
                  "the panel file: No such file or directory");
    }
}
