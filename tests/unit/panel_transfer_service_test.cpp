/*
 * Tests PanelTransferService: reading the panel objects in a file, deciding which files can be
 * imported, moving a panel's images into the PanelImageService folder, and exporting panels to
 * disk. Each test gets a new temporary directory; the fixture builds the image service inside it
 * and passes its address to the transfer service, so dir, images and transfer must be declared in
 * that order. Two builders supply an ordinary panel with one button and an interactive panel whose
 * image items either carry base64 data or point at a chosen path.
 */
#include "services/panel_image_service.h"
#include "services/panel_transfer_service.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using qb::test::readFile;
using qb::test::thrownBy;
using qb::test::writeFile;

namespace {

// The length is given explicitly so all eleven bytes are kept; these are the bytes that must come
// back unchanged after the base64 round trip.
const QByteArray kImage = QByteArray("\x89PNG-a-1234", 11);

PanelDefinition ordinaryPanel(const QString& title)
{
    return PanelDefinition(std::nullopt, title, std::nullopt,
                           {PanelButton(std::nullopt, "n", "n text", 20, 20, 60, 30)});
}

// An image item carrying its data, and an image item and reference image that name `pointed`.
PanelDefinition interactivePanel(const QString& id, const QString& title, const QString& pointed)
{
    // Item i1 carries its bytes under the name "knee.png"; item i2 and referenceImagePath only
    // point at `pointed`, which settling must never import.
    const json::Json object{
        {"id", id.toStdString()},
        {"title", title.toStdString()},
        {"buttons", json::Json::array()},
        {"kind", "interactive"},
        {"interactiveSpec",
         {{"items",
           {{{"image",
              {{"id", "i1"}, {"imagePath", "knee.png"}, {"imageData", kImage.toBase64().toStdString()}}}},
            {{"image", {{"id", "i2"}, {"imagePath", pointed.toStdString()}}}}}},
          {"referenceImagePath", pointed.toStdString()}}},
    };
    return PanelDefinition::fromJson(object);
}

class PanelTransferServiceTest : public ::testing::Test
{
protected:
    // Reusing a name overwrites the file, which the table loop depends on by rewriting
    // "panels.json" for each case.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    QString imagesFolder() { return images.imagesFolder(); }

    QTemporaryDir dir;
    PanelImageService images{dir.path() + "/PanelImages"};
    PanelTransferService transfer{&images};
};

TEST_F(PanelTransferServiceTest, ReadsTheObjectsOfAPanelFile)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList titles; // of the objects found
        bool throws = false;
    };
    // A single object gives itself, and an array gives only its object elements; any other value
    // gives nothing. An empty file, invalid text and nesting 100000 levels deep all throw.
    const Case cases[] = {
        {"one object", R"({"title": "A"})", {"A"}},
        {"array, other elements dropped", R"([{"title": "A"}, 3, "x", [], {"title": "B"}])", {"A", "B"}},
        {"a number", "42", {}},
        {"an empty array", "[]", {}},
        {"empty file", "", {}, true},
        {"invalid JSON", "{ nope", {}, true},
        {"nested deeper than any reader takes", QByteArray(100000, '[') + QByteArray(100000, ']'), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("panels.json", c.bytes);
        QStringList titles;
        // thrownBy holds the error text when the lambda throws, so titles gathered before a throw
        // still count in the comparison.
        const std::optional<QString> error = thrownBy([&] {
            for (const json::Json& object : PanelTransferService::readPanelObjects(path)) {
                titles.append(QString::fromStdString(object["title"].get<std::string>()));
            }
        });
        EXPECT_EQ(error.has_value(), c.throws);
        EXPECT_EQ(titles, c.titles);
    }
    // A missing path and a directory path both throw.
    EXPECT_TRUE(thrownBy([&] { PanelTransferService::readPanelObjects(dir.path() + "/missing.json"); }));
    EXPECT_TRUE(thrownBy([&] { PanelTransferService::readPanelObjects(dir.path()); }));

    // Ten thousand objects in one array must all come back, none dropped.
    QByteArray many = "[";
    for (int i = 0; i < 10000; ++i) {
        many += (i ? ",{\"title\":\"" : "{\"title\":\"") + QByteArray::number(i) + "\"}";
    }
    EXPECT_EQ(PanelTransferService::readPanelObjects(file("many.json", many + "]")).size(), 10000);
}

TEST_F(PanelTransferServiceTest, ImportableFiles)
{
    // The extension match ignores letter case; a file named just "pnx", a missing file and a
    // directory ending in ".pnx" are all refused.
    for (const char* name : {"a.pnx", "b.IPNX", "c.Json"}) {
        EXPECT_TRUE(PanelTransferService::isImportable(file(name, "{}"))) << name;
    }
    EXPECT_FALSE(PanelTransferService::isImportable(file("d.txt", "{}")));
    EXPECT_FALSE(PanelTransferService::isImportable(file("pnx", "{}")));
    EXPECT_FALSE(PanelTransferService::isImportable(dir.path() + "/missing.pnx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pnx"));
    EXPECT_FALSE(PanelTransferService::isImportable(dir.path() + "/folder.pnx"));
    EXPECT_EQ(PanelTransferService::importExtensions(), QStringList({"pnx", "ipnx", "json"}));
}

// A panel file may name any local file as an image; only the images it carries are kept, inside
// the panel's own folder.
TEST_F(PanelTransferServiceTest, SettlingImagesKeepsOnlyThePanelsOwnImages)
{
    // The pointed paths escape the images folder in four ways: an absolute foreign path, a ".."
    // climb, a symlink inside the folder that leads out, and a relative path. Each must be
    // dropped.
    const QString foreign = file("secret.png", "private bytes");
    ASSERT_TRUE(QDir().mkpath(imagesFolder()));
    ASSERT_TRUE(QFile::link(foreign, imagesFolder() + "/link.png"));
    const QStringList pointedPaths = {foreign, imagesFolder() + "/../secret.png",
                                      imagesFolder() + "/link.png", "relative.png"};
    for (const QString& pointed : pointedPaths) {
        SCOPED_TRACE(pointed.toStdString());
        const PanelDefinition settled =
            transfer.settleImages(interactivePanel("../../escape", "Knee", pointed));
        ASSERT_TRUE(isCanonicalUuid(settled.id()));
        const QString folder = imagesFolder() + "/" + settled.id();
        const InteractivePanelSpec& spec = *settled.interactiveSpec();
        // Embedded data is written to the panel's folder under its file name, and the data field
        // is cleared once it is stored as a file.
        EXPECT_EQ(spec.items[0].as<ImageItem>()->imagePath, folder + "/knee.png");
        EXPECT_FALSE(spec.items[0].as<ImageItem>()->imageData);
        EXPECT_FALSE(spec.items[1].as<ImageItem>()->imagePath);
        EXPECT_FALSE(spec.referenceImagePath);
        EXPECT_EQ(readFile(folder + "/knee.png"), kImage);
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape"));
    }
    const PanelDefinition ordinary = ordinaryPanel("Neck");
    // A panel without an interactive spec comes back unchanged.
    EXPECT_EQ(transfer.settleImages(ordinary).toJson(), ordinary.toJson());
}

TEST_F(PanelTransferServiceTest, ExportWritesThePanelWithItsEnding)
{
    const PanelDefinition neck = ordinaryPanel("Neck");
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The ending is appended unless the chosen name already ends in lower-case ".pnx".
    const Case cases[] = {
        {"neck.pnx", "neck.pnx"},
        {"neck", "neck.pnx"},
        {"neck.PNX", "neck.PNX.pnx"}, // another letter case: the ending is added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const QString written = dir.path() + "/" + c.written;
        EXPECT_EQ(transfer.exportPanel(neck, dir.path() + "/" + c.chosen), written);
        EXPECT_EQ(readFile(written), json::dump(neck.toJson()));
    }
    // An existing file is replaced whole.
    file("long.pnx", QByteArray(100000, 'x'));
    transfer.exportPanel(neck, dir.path() + "/long.pnx");
    EXPECT_EQ(readFile(dir.path() + "/long.pnx"), json::dump(neck.toJson()));

    // Export into a folder that does not exist throws and creates no folders along the path.
    EXPECT_TRUE(thrownBy([&] { transfer.exportPanel(neck, dir.path() + "/no/such/folder/neck.pnx"); }));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/no"));
}

TEST_F(PanelTransferServiceTest, ExportOfAnInteractivePanelEmbedsItsImages)
{
    const QString foreign = file("secret.png", "private bytes");
    // The panel is settled first, so its own image is a file in its folder while the foreign path
    // is already dropped.
    const PanelDefinition knee = transfer.settleImages(interactivePanel(newUuid(), "Hip/Knee", foreign));
    EXPECT_EQ(PanelTransferService::exportExtension(knee), "ipnx");
    // Interactive panels use "ipnx", and both "/" and "\" in the title become "-" in the suggested
    // name.
    EXPECT_EQ(PanelTransferService::suggestedExportName(knee), "Hip-Knee.ipnx");
    EXPECT_EQ(PanelTransferService::suggestedExportName(ordinaryPanel("A\\B")), "A-B.pnx");

    const QString written = transfer.exportPanel(knee, dir.path() + "/exported");
    EXPECT_EQ(written, dir.path() + "/exported.ipnx");
    const json::Json object = json::parse(readFile(written));
    const InteractivePanelSpec spec = InteractivePanelSpec::fromJson(object["interactiveSpec"]);
    const auto* image = spec.items[0].as<ImageItem>();
    ASSERT_TRUE(image && image->imageData);
    EXPECT_EQ(QByteArray::fromBase64(image->imageData->toLatin1()), kImage);
    EXPECT_EQ(image->imagePath, "knee.png");
    // Only the panel's own image is embedded; the foreign file's bytes never appear in the export.
    EXPECT_FALSE(readFile(written).contains(QByteArray("private bytes").toBase64()));
    // Streamed, the export writes the bytes of the panel's tree with its images embedded.
    json::Json tree = knee.toJson();
    tree["interactiveSpec"] = images.embedImages(*knee.interactiveSpec()).toJson();
    EXPECT_EQ(readFile(written), json::dump(tree));
    // The panel itself is unchanged: its images stay files.
    EXPECT_EQ(knee.interactiveSpec()->items[0].as<ImageItem>()->imagePath,
              imagesFolder() + "/" + knee.id() + "/knee.png");
}

} // namespace
