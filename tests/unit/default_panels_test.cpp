/*
 * Checks the four bundled default panel files. Each file must parse as an ordinary panel and dump
 * back to its own bytes. Its buttons must sit on a 10-unit grid inside a 360 by 640 canvas without
 * overlapping, and every output must be text whose variables all expand. A final test reads the
 * four files together, since they load side by side, and requires every panel and button id across
 * them to be distinct.
 */
#include "models/button_action_type.h"
#include "models/panel_definition.h"
#include "utils/json.h"
#include "utils/uuid.h"
#include "variables_system/variables_system.h"

#include <QFile>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

using namespace qb;

namespace {

// Names relative to the assets folder; the parameterised suite and the cross-file id test both use
// this one list.
const char* const assetNames[] = {
    "Basic_-_Spinal.pnx",
    "Basic_-_Muscle_Assessment.pnx",
    "Basic_-_Peripheral.pnx",
    "Basic_-_Neurological_Assessment.pnx",
};

QByteArray assetBytes(const char* name)
{
    // QB_TEST_DATA_DIR is pasted as a string literal in front of the relative path, which climbs
    // two folders up to the assets.
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/../../assets/default_panels/") + QString::fromUtf8(name));
    // A failed open is recorded but does not stop the test, so the caller goes on with whatever
    // readAll returns.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

bool onGrid(double value)
{
    // Only exact multiples of 10 pass: 30 leaves 0, while 35 leaves 5 and fails.
    return std::fmod(value, 10.0) == 0.0;
}

// Lower-case version-4, as the system generates them: the ids survive every save unchanged.
bool isGeneratedStyleId(const QString& id)
{
    return isCanonicalUuid(id) && id == id.toLower() && QUuid(id).version() == QUuid::Random;
}

class DefaultPanelAsset : public testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(DefaultPanelAsset, ReadsAsAnOrdinaryPanelInItsWrittenForm)
{
    const QByteArray bytes = assetBytes(GetParam());
    const PanelDefinition panel = PanelDefinition::fromJson(json::parse(bytes));
    EXPECT_FALSE(panel.isInteractive());
    EXPECT_FALSE(panel.title().isEmpty());
    EXPECT_TRUE(panel.accentColor().isValid());
    // At least 14 buttons.
    EXPECT_GE(panel.buttons().size(), 14);
    // Byte for byte what a save writes, so the first save of the defaults changes nothing.
    EXPECT_EQ(json::dump(panel.toJson(), true).toStdString(), bytes.toStdString());
}

TEST_P(DefaultPanelAsset, ButtonsLieOnTheGridInsideTheCanvasWithoutOverlapping)
{
    const PanelDefinition panel = PanelDefinition::fromJson(json::parse(assetBytes(GetParam())));
    // contains() needs the whole rectangle inside, so a button at x 300 with width 70 fails
    // because it ends at 370.
    const QRectF canvas(0, 0, 360, 640);
    const QList<PanelButton>& buttons = panel.buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const PanelButton& b = buttons[i];
        const QString label = b.label();
        const QRectF rect(b.x(), b.y(), b.width(), b.height());
        EXPECT_TRUE(canvas.contains(rect)) << label.toStdString();
        EXPECT_TRUE(onGrid(b.x()) && onGrid(b.y()) && onGrid(b.width()) && onGrid(b.height()))
            << label.toStdString();
        // Starting j at i + 1 checks each pair once.
        for (qsizetype j = i + 1; j < buttons.size(); ++j) {
            const PanelButton& o = buttons[j];
            // Rectangles that only share an edge do not intersect, so a button ending at x 100 may
            // sit beside one that starts there.
            EXPECT_FALSE(rect.intersects(QRectF(o.x(), o.y(), o.width(), o.height())))
                << label.toStdString() << " / " << o.label().toStdString();
        }
    }
}

TEST_P(DefaultPanelAsset, OutputsAreTextWithKnownVariablesOnly)
{
    const PanelDefinition panel = PanelDefinition::fromJson(json::parse(assetBytes(GetParam())));
    for (const PanelButton& b : panel.buttons()) {
        const std::string label = b.label().toStdString();
        ASSERT_TRUE(b.output().has_value()) << label;
        EXPECT_EQ(ButtonActionType::inferFromOutput(*b.output()), ButtonActionType::text) << label;
        // A misspelt variable stays in the text as written and would be typed into the notes.
        EXPECT_FALSE(VariablesSystem::expand(*b.output()).contains(QStringLiteral("{{"))) << label;
        // Each button colour must be valid and fully opaque.
        EXPECT_TRUE(b.color().isValid() && b.color().alpha() == 255) << label;
    }
}

// One instance of each test per asset name.
INSTANTIATE_TEST_SUITE_P(Assets, DefaultPanelAsset, testing::ValuesIn(assetNames));

TEST(DefaultPanels, IdsAreUniqueVersionFourUuidsAcrossAllFiles)
{
    // The four are loaded side by side, so an id shared between files would merge two records.
    QSet<QString> seen;
    for (const char* name : assetNames) {
        const PanelDefinition panel = PanelDefinition::fromJson(json::parse(assetBytes(name)));
        // The panel's own id goes first, then each button's, so all of them share the one seen
        // set.
        QStringList ids{panel.id()};
        for (const PanelButton& b : panel.buttons()) {
            ids.append(b.id());
        }
        for (const QString& id : ids) {
            EXPECT_TRUE(isGeneratedStyleId(id)) << name << " " << id.toStdString();
            EXPECT_FALSE(seen.contains(id)) << name << " " << id.toStdString();
            seen.insert(id);
        }
    }
}
