/*
 * Tests PanelImageService, which moves panel images between files on disk and base64 data inside
 * an InteractivePanelSpec. embedImages cuts each image path to its last component and adds the
 * file's bytes, leaving the given spec untouched. extractImages writes that data as files in a
 * per-panel folder under the service's base and points the paths there. adoptImageFile copies a
 * chosen picture into that folder once it proves to be a readable picture within the pixel limit.
 * The tests cover name collisions, missing or bad data, unsafe panel ids and symbolic links.
 */
#include "services/panel_image_service.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "utils/uuid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using qb::InteractivePanelSpec;
using qb::PanelImageService;
using qb::json::Json;
using qb::test::throws;

namespace {

using qb::test::readFile;
using qb::test::writeFile;

// A canonical UUID used as the panel id; extractImages keeps it and names the panel's folder after
// it.
const QString kPanelId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Plain files only, sorted by name, so expected lists follow byte order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

std::string b64(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

InteractivePanelSpec specFrom(const Json& json)
{
    return InteractivePanelSpec::fromJson(json);
}

// Wraps gradedResponses in a minimal finding item with an empty numeric threshold list, the shape
// InteractivePanelSpec::fromJson reads.
Json finding(const char* id, Json gradedResponses)
{
    return Json{{"finding",
                 {{"id", id},
                  {"testName", id},
                  {"input", {{"numeric", {{"thresholds", Json::array()}}}}},
                  {"gradedResponses", std::move(gradedResponses)}}}};
}

// A small picture in the PNG form.
QByteArray png(const QColor& colour, QSize size = {4, 3})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC of a PNG chunk (ISO 3309, as zlib computes it).
quint32 pngCrc(const QByteArray& bytes)
{
    // Standard CRC-32: start with all bits set, fold in each byte one bit at a time, least
    // significant bit first, and invert at the end.
    quint32 crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    return ~crc;
}

// A small PNG whose header claims the given size: the reader sees the size without decoding.
QByteArray pngClaiming(int width, int height)
{
    QByteArray bytes = png(Qt::red);
    // The signature (8), the header chunk's length (4) and type (4), then width and height.
    qToBigEndian<quint32>(static_cast<quint32>(width), bytes.data() + 16);
    qToBigEndian<quint32>(static_cast<quint32>(height), bytes.data() + 20);
    // The header chunk's CRC covers its type and data, 4 + 13 = 17 bytes from offset 12, and sits
    // right after them at 12 + 17 = 29, so it has to be recomputed once the size is changed.
    qToBigEndian<quint32>(pngCrc(bytes.mid(12, 17)), bytes.data() + 29);
    return bytes;
}

class PanelImagesTest : public ::testing::Test
{
protected:
    QString base() const { return dir.path() + "/PanelImages"; }
    QString src(const QString& name) const { return dir.path() + "/src/" + name; }

    QTemporaryDir dir;
    // The service keeps its files under PanelImages in the temporary folder, the same path that
    // base() returns.
    PanelImageService service{dir.path() + "/PanelImages"};
};

} // namespace

TEST_F(PanelImagesTest, ExportThenImportRoundTrip)
{
    // The length is given explicitly so the bytes after the embedded NUL are kept.
    const QByteArray knee = QByteArray("\x89PNG knee bytes\x00\x01", 17);
    const QByteArray g0 = "graded zero";
    const QByteArray other = "same name, other folder";
    writeFile(src("Pics/knee.jpg"), knee);
    writeFile(src("a/g0.png"), g0);
    // Differs from a/g0.png only in letter case, which forces a name collision on import.
    writeFile(src("b/G0.png"), other);

    const Json json = {
        {"items",
         {finding("f1", {{"0", {{"imagePath", qb::json::toStd(src("a/g0.png"))}, {"description", "none"}}},
                         {"1", qb::json::toStd(src("deleted.png"))}}),
          {{"sectionHeading", {{"id", "h"}, {"title", "Heading"}}}},
          {{"image", {{"id", "i1"}, {"imagePath", qb::json::toStd(src("b/G0.png"))}}}},
          {{"image", {{"id", "i2"}}}}}},
        {"criticalThresholds", {{{"op", ">="}, {"value", 2.0}, {"label", "Critical"}}}},
        {"totalThresholds", {{{"op", "<"}, {"value", 5.0}}}},
        {"categoryThresholds", {{{"category", "Hip"}, {"op", "=="}, {"value", 1.0}, {"label", "One"}}}},
        {"attributionText", "After someone"},
        {"referenceImagePath", qb::json::toStd(src("Pics/knee.jpg"))},
        {"displayVisualSummary", true},
        {"reviewPrefix", "Before"},
    };
    const InteractivePanelSpec original = specFrom(json);

    // Each existing image file is read into imageData and its path cut to the last component; the
    // missing deleted.png keeps only its bare name and gets no data.
    const InteractivePanelSpec exported = service.embedImages(original);
    const Json out = exported.toJson();
    const Json& responses = out["items"][0]["finding"]["gradedResponses"];
    EXPECT_EQ(responses["0"],
              (Json{{"imagePath", "g0.png"}, {"description", "none"}, {"imageData", b64(g0)}}));
    EXPECT_EQ(responses["1"], (Json{{"imagePath", "deleted.png"}}));
    EXPECT_EQ(out["items"][2]["image"],
              (Json{{"id", "i1"}, {"imagePath", "G0.png"}, {"imageData", b64(other)}}));
    // An image item with no path stays exactly as it was.
    EXPECT_EQ(out["items"][3]["image"], (Json{{"id", "i2"}}));
    EXPECT_EQ(out["referenceImagePath"], "knee.jpg");
    EXPECT_EQ(out["referenceImageData"], b64(knee));
    // The given interactive panel is left as it was.
    EXPECT_FALSE(original.referenceImageData.has_value());
    EXPECT_EQ(PanelImageService::lastPathComponent("C:\\Pics\\knee.jpg"), "knee.jpg");
    // Both kinds of separator count, and a path that ends in one has an empty last component.
    EXPECT_EQ(PanelImageService::lastPathComponent("C:\\Pics/sub\\"), "");

    const auto imported = service.extractImages(kPanelId, specFrom(out));
    EXPECT_EQ(imported.panelId, kPanelId);
    const QString folder = base() + "/" + kPanelId;
    // g0.png and G0.png meet at one name; the second keeps its own file.
    EXPECT_EQ(filesIn(folder), (QStringList{"G0 2.png", "g0.png", "knee.jpg"}));
    EXPECT_EQ(readFile(folder + "/g0.png"), g0);
    EXPECT_EQ(readFile(folder + "/G0 2.png"), other);
    EXPECT_EQ(readFile(folder + "/knee.jpg"), knee);

    // Imported paths are absolute paths into the panel's folder, and imageData is removed once its
    // file has been written.
    const Json in = imported.spec.toJson();
    EXPECT_EQ(in["items"][0]["finding"]["gradedResponses"]["0"],
              (Json{{"imagePath", qb::json::toStd(folder + "/g0.png")}, {"description", "none"}}));
    // A response with no data is left as it was exported, still a bare name.
    EXPECT_EQ(in["items"][0]["finding"]["gradedResponses"]["1"], (Json{{"imagePath", "deleted.png"}}));
    EXPECT_EQ(in["items"][2]["image"],
              (Json{{"id", "i1"}, {"imagePath", qb::json::toStd(folder + "/G0 2.png")}}));
    EXPECT_EQ(in["referenceImagePath"], qb::json::toStd(folder + "/knee.jpg"));
    EXPECT_FALSE(in.contains("referenceImageData"));
    // Everything that is not an image comes through unchanged.
    for (const char* key : {"criticalThresholds", "totalThresholds", "categoryThresholds", "attributionText",
                            "displayVisualSummary", "reviewPrefix"}) {
        EXPECT_EQ(in[key], out[key]) << key;
        EXPECT_EQ(in[key], original.toJson()[key]) << key;
    }
    EXPECT_EQ(in["items"][1], out["items"][1]);
    EXPECT_EQ(qb::json::dump(in["items"][0]["finding"]["input"]),
              qb::json::dump(out["items"][0]["finding"]["input"]));

    // Exporting the imported panel again carries the same images, under the names they now have.
    Json again = out;
    // Only the renamed collision file differs from the first export: it is now G0 2.png.
    again["items"][2]["image"]["imagePath"] = "G0 2.png";
    EXPECT_EQ(service.embedImages(imported.spec).toJson(), again);
}

TEST_F(PanelImagesTest, DefaultNamesAndBadData)
{
    const QByteArray png = "png";
    const Json json = {
        {"items",
         {finding("f", {{"0", {{"imagePath", ""}, {"imageData", b64(png)}}},
                        {"1", {{"imagePath", "pics/"}, {"imageData", b64("one")}}},
                        {"2", {{"imagePath", "C:\\x\\.."}, {"imageData", b64("two")}}},
                        {"3", {{"imagePath", "kept.png"}, {"imageData", ""}}},
                        {"4", {{"imagePath", "unpadded.png"}, {"imageData", "aGk"}}}}),
          {{"image", {{"id", "bad"}, {"imagePath", "bad.png"}, {"imageData", "not base64!"}}}},
          {{"image", {{"id", "noPath"}, {"imageData", b64("item")}}}},
          {{"image", {{"id", "dot"}, {"imagePath", "."}, {"imageData", b64("dot")}}}}}},
        {"referenceImageData", b64("ref")},
        {"displayVisualSummary", false},
    };
    const auto result = service.extractImages(kPanelId, specFrom(json));
    const QString folder = base() + "/" + kPanelId + "/";
    // Default names are image, then image 2 onward in item order. Response 0, with an empty path,
    // gets image.png. Responses 1 (pics/) and 2 (last component ..) get image 2 and image 3, the
    // pathless item gets image 4 and the "." item gets image 5. Responses 3 and 4 and the bad item
    // write nothing. A space sorts before a dot, so image.png is listed after the numbered files.
    EXPECT_EQ(filesIn(folder), (QStringList{"image 2.png", "image 3.png", "image 4.png", "image 5.png",
                                            "image.png", "reference.png"}));
    EXPECT_EQ(readFile(folder + "image.png"), png);
    EXPECT_EQ(readFile(folder + "reference.png"), "ref");

    const Json out = result.spec.toJson();
    const Json& responses = out["items"][0]["finding"]["gradedResponses"];
    EXPECT_EQ(responses["0"]["imagePath"], qb::json::toStd(folder + "image.png"));
    // Empty data writes no file; the path is kept and the imageData key is dropped.
    EXPECT_EQ(responses["3"], (Json{{"imagePath", "kept.png"}}));
    // Base64 without its padding is refused like any other bad data.
    EXPECT_EQ(responses["4"], (Json{{"imagePath", "unpadded.png"}}));
    EXPECT_EQ(out["items"][1]["image"], (Json{{"id", "bad"}, {"imagePath", "bad.png"}}));
    EXPECT_EQ(out["items"][2]["image"]["imagePath"], qb::json::toStd(folder + "image 4.png"));
    EXPECT_EQ(out["referenceImagePath"], qb::json::toStd(folder + "reference.png"));
}

TEST_F(PanelImagesTest, UnsafePanelIdGetsAFreshFolder)
{
    // The image path tries to climb out of the folder; only its last component, escape.png, is
    // used.
    const Json json = {
        {"items", {{{"image", {{"id", "i"}, {"imagePath", "../../escape.png"}, {"imageData", b64("x")}}}}}},
        {"displayVisualSummary", false}};
    const QString upper = kPanelId.toUpper();
    for (const QString& id : {QString("../../x"), QString(".."), QString(""), QString("a/b"), QString("x"),
                              QString(kPanelId + "/.."), upper}) {
        const auto result = service.extractImages(id, specFrom(json));
        EXPECT_TRUE(qb::isCanonicalUuid(result.panelId)) << id.toStdString();
        if (id == upper) {
            EXPECT_EQ(result.panelId, upper);
        } else {
            EXPECT_NE(result.panelId, id);
        }
        EXPECT_EQ(qb::json::toQt(result.spec.toJson()["items"][0]["image"]["imagePath"]),
                  base() + "/" + result.panelId + "/escape.png");
    }
    // Nothing landed beside or above the images folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"PanelImages"});
    // The base folder holds only panel folders, with no loose files.
    EXPECT_EQ(QDir(base()).entryList(QDir::Files).size(), 0);
}

TEST_F(PanelImagesTest, ImageFolderThatCannotBeMadeFailsTheImport)
{
    // A plain file where a folder is needed makes the image folder impossible to create, so even
    // an import with no images throws.
    writeFile(dir.path() + "/plain", "x");
    PanelImageService broken(dir.path() + "/plain/PanelImages");
    EXPECT_TRUE(throws([&] { broken.extractImages(kPanelId, specFrom({{"items", Json::array()}})); }));
}

TEST(PanelImageServiceInstance, KeepsImagesInTheSupportFolder)
{
    qb::test::ScopedSupportFolder support;
    // Built without a path, the service puts PanelImages inside the support folder.
    PanelImageService fresh;
    const Json json = {{"items", Json::array()}, {"referenceImageData", b64("r")}};
    const auto result = fresh.extractImages(kPanelId, specFrom(json));
    EXPECT_EQ(result.spec.referenceImagePath,
              support.supportFolder() + "/PanelImages/" + kPanelId + "/reference.png");
}

// An image the user chose is copied into the panel's folder; the panel never points elsewhere.
TEST_F(PanelImagesTest, ChosenImageIsCopiedIntoThePanelsFolder)
{
    const QString folder = base() + "/" + kPanelId;
    const QByteArray xray = png(Qt::black);
    writeFile(src("x-ray.png"), xray);
    // The copy keeps the source's file name.
    const QString copied = service.adoptImageFile(kPanelId, src("x-ray.png"));
    EXPECT_EQ(copied, folder + "/x-ray.png");
    EXPECT_EQ(readFile(copied), xray);

    // A link where a file was expected: its target's bytes are copied, never the link.
    ASSERT_TRUE(QFile::link(src("x-ray.png"), src("linked.png")));
    const QString fromLink = service.adoptImageFile(kPanelId, src("linked.png"));
    EXPECT_FALSE(QFileInfo(fromLink).isSymLink());
    EXPECT_EQ(readFile(fromLink), xray);

    // A link inside the folder that leads out of it is not taken as the folder's own file, and a
    // link standing at the name a copy would take is passed over.
    ASSERT_TRUE(QFile::link(src("x-ray.png"), folder + "/outside.png"));
    const QByteArray other = png(Qt::white);
    writeFile(src("outside.png"), other);
    const QString passed = service.adoptImageFile(kPanelId, src("outside.png"));
    // The name outside.png is already taken by that link, so the copy gets the next free name.
    EXPECT_EQ(passed, folder + "/outside 2.png");
    EXPECT_EQ(readFile(passed), other);
    // Adopting the link's own path inside the folder still yields a fresh regular copy, not the
    // link.
    const QString relinked = service.adoptImageFile(kPanelId, folder + "/outside.png");
    EXPECT_NE(relinked, folder + "/outside.png");
    EXPECT_FALSE(QFileInfo(relinked).isSymLink());

    struct Case
    {
        QString panelId;
        QString path;
    };
    // A folder, a missing file and a panel id that climbs out of the base each throw.
    for (const Case& c : {Case{kPanelId, dir.path() + "/src"}, Case{kPanelId, src("missing.png")},
                          Case{QStringLiteral("../escape"), src("x-ray.png")}}) {
        EXPECT_TRUE(throws([&] { service.adoptImageFile(c.panelId, c.path); })) << c.path.toStdString();
    }
    // No folder was made at the place that ../escape would reach.
    EXPECT_FALSE(QDir(dir.path() + "/escape").exists());
}

// What is adopted is a picture the panel can show, whatever the file's name claims; anything else
// is refused with a reason, and nothing is copied.
TEST_F(PanelImagesTest, OnlyWholePicturesWithinThePixelLimitAreAdopted)
{
    const QString folder = base() + "/" + kPanelId;
    writeFile(src("notes.txt"), "PT-SECRET clinical text");
    // x.png is a link to a text file; its case below writes nothing, so the link itself is what
    // gets adopted.
    ASSERT_TRUE(QFile::link(src("notes.txt"), src("x.png")));
    QByteArray cut = png(Qt::blue, {64, 64});
    // Truncated to half its length; the expected reason is "cannot be read" rather than "not a
    // picture", so its start must still be recognised as a PNG.
    cut.chop(cut.size() / 2);
    QByteArray scrambled = png(Qt::blue, {64, 64});
    // Overwrites from offset 41, which is past the 8-byte signature, the 25-byte header chunk and
    // the next chunk's 8-byte length and type (8 + 25 + 8 = 41). It stops short of the last 12
    // bytes, which hold a PNG's closing IEND chunk.
    for (qsizetype i = 41; i < scrambled.size() - 12; ++i) {
        scrambled[i] = static_cast<char>(0x5A);
    }
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    for (const Case& c :
         {Case{"x.png", {}, "not a picture"}, Case{"text.png", "PT-SECRET clinical text", "not a picture"},
          Case{"empty.png", "", "not a picture"}, Case{"cut.png", cut, "cannot be read"},
          Case{"scrambled.png", scrambled, "cannot be read"},
          Case{"huge.png", pngClaiming(20000, 20000), "20000 × 20000"},
          Case{"wide.png", pngClaiming(10'001, 10'000), "too large"}}) {
        if (!c.bytes.isNull()) {
            writeFile(src(c.name), c.bytes);
        }
        QString message;
        try {
            service.adoptImageFile(kPanelId, src(c.name));
        } catch (const qb::Error& e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(message.contains(c.reason)) << c.name << ": " << message.toStdString();
        // The reason never echoes the file's contents.
        EXPECT_FALSE(message.contains("SECRET")) << c.name;
    }
    // Every refusal left no file in the panel's folder.
    EXPECT_TRUE(filesIn(folder).isEmpty());

    // In every kind the chooser offers, a picture is taken.
    for (const char* format : {"PNG", "JPEG", "GIF", "BMP", "WEBP"}) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format)) {
            continue; // A format whose plugin this Qt lacks is one the reader refuses anyway.
        }
        const QString name = QStringLiteral("green.%1").arg(QString::fromLatin1(format).toLower());
        writeFile(src(name), bytes);
        // Each readable format is kept under its own name, extension included.
        EXPECT_EQ(service.adoptImageFile(kPanelId, src(name)), folder + "/" + name);
    }
    // At the limit the size passes, and the picture itself is read.
    writeFile(src("limit.png"), pngClaiming(10'000, 10'000));
    try {
        service.adoptImageFile(kPanelId, src("limit.png"));
        ADD_FAILURE() << "a header alone is not a picture";
    } catch (const qb::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("cannot be read")) << e.what();
    }
}
