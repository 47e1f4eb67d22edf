/*
 * Tests the update section widget against a local test server that serves an appcast feed and
 * installer files, reading its labels, buttons and service state by object name. Each test builds
 * collaborators from the server's own and swaps in recorders for installer start, quit and the
 * auto-check read and write. It can also add a signature check that accepts every installer. A
 * check starts by clicking the check button and waiting until the service leaves the checking
 * status, and time-outs are moved forward through the fixture's scheduler. Every test runs under
 * an English locale, which the fixture clears afterwards.
 */
#include "ui/widgets/update_section.h"

#include "ui/widgets/shown_text.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/preference_store.h"
#include "support/direct_http_transport.h"
#include "support/recording_desktop_opener.h"
#include "support/update_server_test.h"
#include "updates/daily_update_check.h"
#include "utils/site_links.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using qb::test::TestResponse;
using qb::test::UpdateServerTest;
using qb::test::waitUntil;
using Mode = TestResponse::Mode;

namespace {

// Accepts any installer and signer, so a found update offers the in-program download button
// instead of the website button.
class TrustedCheck final : public InstallerSignatureCheck
{
public:
    bool isSignedBy(const std::u16string&, const std::u16string&) override { return true; }
};

// QString::arg with three strings fills %1 with the version, %2 with the url and %3 with the
// notes. The notes sit inside CDATA, so markup such as "<b>Faster</b>" leaves the XML well formed.
QByteArray feedWith(const QString& shortVersion, const QString& url, const QString& notes)
{
    return QStringLiteral("<rss><item><description><![CDATA[%3]]></description>"
                          "<enclosure sparkle:os=\"windows\" sparkle:shortVersionString=\"%1\" url=\"%2\" />"
                          "</item></rss>")
        .arg(shortVersion, url, notes)
        .toUtf8();
}

class UpdateSectionTest : public UpdateServerTest
{
protected:
    // The literal English expectations below hold only under this locale. The destructor resets it
    // so later tests do not inherit it.
    UpdateSectionTest() { LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}}); }
    ~UpdateSectionTest() override { LocalizationScope::instance().setLocale(std::nullopt); }

    // The lambdas capture this, so the returned collaborators, and any section built from them,
    // must not outlive the fixture.
    UpdateService::Collaborators collaborators()
    {
        UpdateService::Collaborators c = serverCollaborators();
        // With withTrustCheck false no signature check is set, and the website-button tests depend
        // on that.
        if (withTrustCheck) {
            c.signatureCheck = [] {
                return std::make_unique<TrustedCheck>();
            };
        }
        // Records the path and reports success without running anything, so started stays empty
        // unless a download completes.
        c.startInstaller = [this](const QString& path) {
            started.append(path);
            return true;
        };
        c.quit = [this] {
            ++quits;
        };
        c.readAutoCheck = [this] {
            return libraryAutoCheck;
        };
        c.writeAutoCheck = [this](bool on) {
            autoCheckWrites.append(on);
        };
        return c;
    }

    // Returns the texts of every statusText label under statusArea, in child order; an empty list
    // means no status line. The findChild result is used without a null test, so statusArea must
    // exist.
    static QStringList statusTexts(UpdateSection& section)
    {
        QStringList texts;
        for (const QLabel* label : section.findChild<QWidget*>(QStringLiteral("statusArea"))
                                       ->findChildren<QLabel*>(QStringLiteral("statusText"))) {
            texts.append(label->text());
        }
        return texts;
    }

    static QPushButton* checkButton(UpdateSection& section)
    {
        return section.findChild<QPushButton*>(QStringLiteral("checkButton"));
    }

    static QString label(UpdateSection& section, const char* name)
    {
        const QLabel* found = section.findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("<none>");
    }

    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a wait that timed out.
    void check(UpdateSection& section)
    {
        checkButton(section)->click();
        ASSERT_TRUE(
            waitUntil([&] { return section.service().state().status != UpdateCheckStatus::checking; }));
    }

    // Tests read its urls to see what the website button asked the desktop to open.
    qb::test::RecordingDesktopOpener opener;
    bool withTrustCheck = true;
    // Value that readAutoCheck reports when a section is built.
    bool libraryAutoCheck = true;
    // Each value passed to writeAutoCheck, in order.
    QList<bool> autoCheckWrites;
    QStringList started;
    int quits = 0;
};

TEST_F(UpdateSectionTest, TheSwitchShowsAndSetsTheLibrarysAutomaticChecks)
{
    // With the read returning false, the switch must start unchecked. No check has run yet, so the
    // status line describes daily checks.
    libraryAutoCheck = false;
    UpdateSection section(collaborators());
    auto* toggle = section.findChild<QCheckBox*>(QStringLiteral("autoCheckSwitch"));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(label(section, "autoCheckTitle"), QStringLiteral("Automatically check for updates"));
    EXPECT_EQ(label(section, "autoCheckSubtitle"), QStringLiteral("Check for new versions daily"));
    EXPECT_EQ(statusTexts(section),
              QStringList{QStringLiteral(
                  "Quillbeam will check for updates daily and notify you when a new version is available")});

    // Two clicks write true and then false. The state ends disabled, so each click both writes and
    // updates the service.
    toggle->click();
    toggle->click();
    EXPECT_EQ(autoCheckWrites, QList<bool>({true, false}));
    EXPECT_FALSE(section.service().state().autoCheckEnabled);

    // Switching locale after construction shows that existing widgets are relabelled. Expectations
    // come from AppLocalizations::of() rather than hard-coded translations, and the EXPECT_NE
    // proves the title really changed.
    LocalizationScope::instance().setLocale(AppLocale{"de", {}, {}});
    EXPECT_EQ(label(section, "autoCheckTitle"), AppLocalizations::of().updateAutoCheckTitle());
    EXPECT_NE(label(section, "autoCheckTitle"), QStringLiteral("Automatically check for updates"));
    EXPECT_EQ(checkButton(section)->text(), AppLocalizations::of().actionCheckForUpdates());
}

TEST_F(UpdateSectionTest, TheStatusAreaShowsTheResultOfACheck)
{
    const QString installer = server.url(QStringLiteral("/Setup.exe")).toString();
    // The "same" case shows v1.4.3 as up to date, so the service's running version is taken to be
    // 1.4.3 and "1.5" counts as newer.
    const struct
    {
        const char* name;
        TestResponse feed;
        QStringList texts;
    } cases[] = {
        {"newer",
         {200, feedWith(QStringLiteral("1.5"), installer, QStringLiteral("<b>Faster</b>"))},
         {QStringLiteral("Version 1.5 is available!")}},
        {"same",
         {200, feedWith(QStringLiteral("1.4.3"), installer, {})},
         {QStringLiteral("You're up to date! (v1.4.3)")}},
        {"404", {404, "no"}, {QStringLiteral("Could not reach update server")}},
        {"no Windows item", {200, "<rss></rss>"}, {QStringLiteral("No Windows update found in appcast")}},
        {"dropped",
         {200, feedWith(QStringLiteral("1.5"), installer, {}), Mode::dropHalfway},
         {QStringLiteral("Could not check for updates. Please check your internet connection.")}},
    };
    // Each case sets the feed before building a fresh section, so no state from an earlier case
    // carries over.
    for (const auto& c : cases) {
        server.respond(QStringLiteral("/appcast.xml"), c.feed);
        UpdateSection section(collaborators());
        check(section);
        EXPECT_EQ(statusTexts(section), c.texts) << c.name;
        EXPECT_TRUE(checkButton(section)->isEnabled()) << c.name;
        EXPECT_EQ(checkButton(section)->text(), QStringLiteral("Check for Updates Now")) << c.name;
        auto* download = section.findChild<QPushButton*>(QStringLiteral("downloadButton"));
        // Only the "newer" case may show a download button, and its notes "<b>Faster</b>" must
        // appear with the tags stripped.
        EXPECT_EQ(download != nullptr, QString::fromLatin1(c.name) == QStringLiteral("newer")) << c.name;
        if (download) {
            EXPECT_EQ(download->text(), QStringLiteral("Download & Install"));
            EXPECT_EQ(label(section, "releaseNotes"), QStringLiteral("Faster"));
        }
    }
}

// What a feed says is shown as the text it is, never as markup, and notes of any length are cut to
// what a reader takes in before they are laid out.
TEST_F(UpdateSectionTest, TheFeedsTextIsShownPlainAndItsNotesCut)
{
    const QString installer = server.url(QStringLiteral("/Setup.exe")).toString();
    // The feed is read by its text patterns, so markup reaches the version as it stands.
    const QString markup = QStringLiteral("<font color=red size=7>URGENT</font>");
    // "Faster. " is 8 characters, so this is 3,200,000 characters, far past kReleaseNotesMaxChars.
    const QString longNotes = QStringLiteral("Faster. ").repeated(400'000);
    const struct
    {
        const char* name;
        QString version;
        QString notes;
        QString shownNotes;
    } cases[] = {
        {"markup in the version", QStringLiteral("9.0 ") + markup, QStringLiteral("Faster"),
         QStringLiteral("Faster")},
        {"megabytes of notes", QStringLiteral("9.0"), longNotes,
         longNotes.left(kReleaseNotesMaxChars).trimmed() + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        server.respond(QStringLiteral("/appcast.xml"), {200, feedWith(c.version, installer, c.notes)});
        UpdateSection section(collaborators());
        check(section);
        // The version with its font tags must appear verbatim in the status text.
        EXPECT_EQ(statusTexts(section),
                  QStringList{QStringLiteral("Version %1 is available!").arg(c.version)})
            << c.name;
        EXPECT_EQ(label(section, "releaseNotes"), c.shownNotes) << c.name;
        // Every label with text must use plain format, so markup from the feed is never rendered
        // anywhere in the section.
        for (const QLabel* shown : section.findChildren<QLabel*>()) {
            if (shown->text().isEmpty()) {
                continue; // an icon
            }
            EXPECT_EQ(shown->textFormat(), Qt::PlainText)
                << c.name << ": " << shown->objectName().toStdString();
        }
    }
}

TEST_F(UpdateSectionTest, WithoutTheNetworkACheckShowsTheConnectionError)
{
    // Whatever text the transport fails with, the section shows only the generic connection
    // message and re-enables the button.
    const test::FailingHttpTransport failing(QStringLiteral("the network module does not load: gone"));
    UpdateSection section(collaborators());
    check(section);
    EXPECT_EQ(
        statusTexts(section),
        QStringList{QStringLiteral("Could not check for updates. Please check your internet connection.")});
    EXPECT_TRUE(checkButton(section)->isEnabled());
}

TEST_F(UpdateSectionTest, WhileCheckingTheButtonWaitsWithItsSpinner)
{
    // Silent mode never answers, so the check stays in the checking status until the scheduler
    // passes the feed time-out.
    server.respond(QStringLiteral("/appcast.xml"), TestResponse{200, {}, Mode::silent});
    UpdateSection section(collaborators());
    // The section is shown because isVisible is false for any widget whose window is hidden, which
    // would make the spinner checks meaningless.
    section.show();
    checkButton(section)->click();
    EXPECT_FALSE(checkButton(section)->isEnabled());
    EXPECT_EQ(checkButton(section)->text(), QStringLiteral("Checking…"));
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("checkSpinner"))->isVisible());
    EXPECT_EQ(statusTexts(section), QStringList{QStringLiteral("Checking for updates…")});

    // Passing the feed time-out ends the check as a connection error, which restores the button
    // and hides the spinner.
    scheduler.pass(UpdateService::kFeedTimeout);
    ASSERT_TRUE(waitUntil([&] { return checkButton(section)->isEnabled(); }));
    EXPECT_FALSE(section.findChild<QWidget*>(QStringLiteral("checkSpinner"))->isVisible());
    EXPECT_EQ(
        statusTexts(section),
        QStringList{QStringLiteral("Could not check for updates. Please check your internet connection.")});
}

TEST_F(UpdateSectionTest, ADownloadShowsItsProgressAndItsFailures)
{
    // 400 × 1024 = 409,600 bytes; stallHalfway sends half of them and then stops sending.
    const QByteArray body(400 * 1024, 'b');
    const struct
    {
        const char* name;
        QString path;
        TestResponse response;
        QString percent;
        QStringList failure;
    } cases[] = {
        {"half of a known length", "/half.exe", {200, body, Mode::stallHalfway}, "50%", {}},
        {"no length", "/unknown.exe", {200, body, Mode::stallHalfway, false}, "0%", {}},
        {"404", "/gone.exe", {404, "no"}, {}, {QStringLiteral("Download failed (status 404)")}},
        {"no file name",
         "/downloads/",
         {200, body},
         {},
         {QStringLiteral("Download failed. Please try again.")}},
    };
    for (const auto& c : cases) {
        server.respond(c.path, c.response);
        server.respond(QStringLiteral("/appcast.xml"),
                       TestResponse{200, feedWith(QStringLiteral("1.5"), server.url(c.path).toString(), {})});
        UpdateSection section(collaborators());
        check(section);
        auto* download = section.findChild<QPushButton*>(QStringLiteral("downloadButton"));
        ASSERT_TRUE(download) << c.name;
        download->click();
        // Cases with no expected failure stall mid-download. The others must end in the error
        // status with their failure text.
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return label(section, "downloadPercent") == c.percent; }))
                << c.name << ": " << label(section, "downloadPercent").toStdString();
            EXPECT_EQ(statusTexts(section), QStringList{QStringLiteral("Downloading update…")}) << c.name;
            EXPECT_EQ(section.findChild<QProgressBar*>(QStringLiteral("downloadProgress"))->value(),
                      c.percent == QStringLiteral("50%") ? 500 : 0)
                << c.name;
            EXPECT_FALSE(checkButton(section)->isEnabled()) << c.name;
            // While downloading, both the check button and the download button are unavailable.
            EXPECT_FALSE(section.findChild<QPushButton*>(QStringLiteral("downloadButton"))) << c.name;
            // The stalled download ends at its stall limit (a check that saw data waits once more),
            // so that nothing of it outlives the test.
            ASSERT_TRUE(waitUntil([&] {
                // The stall time-out is passed again on every poll, because one pass after data
                // arrived does not yet end the download.
                scheduler.pass(UpdateService::kDownloadStallTimeout);
                return section.service().state().status == UpdateCheckStatus::error;
            })) << c.name;
        } else {
            ASSERT_TRUE(waitUntil([&] {
                return section.service().state().status == UpdateCheckStatus::error;
            })) << c.name;
            EXPECT_EQ(statusTexts(section), c.failure) << c.name;
            EXPECT_TRUE(checkButton(section)->isEnabled()) << c.name;
        }
    }
    // No case delivers a whole installer, so nothing may have been started.
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdateSectionTest, WithoutATrustCheckTheBrowserFetchesTheOfferedItem)
{
    // Without a signature check the section offers the website button only, and it opens the
    // item's own url.
    withTrustCheck = false;
    const QString installer = server.url(QStringLiteral("/S.exe")).toString();
    server.respond(QStringLiteral("/appcast.xml"),
                   TestResponse{200, feedWith(QStringLiteral("1.5"), installer, {})});
    UpdateSection section(collaborators());
    check(section);
    EXPECT_FALSE(section.findChild<QPushButton*>(QStringLiteral("downloadButton")));
    auto* website = section.findChild<QPushButton*>(QStringLiteral("websiteButton"));
    ASSERT_TRUE(website);
    EXPECT_EQ(website->text(), QStringLiteral("Website"));
    website->click();
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl(installer)});
    // Guards against the expectation passing trivially if the button opened the site root instead
    // of the item.
    EXPECT_NE(QUrl(installer), QUrl(site::rootPage()));
    // The browser fetches it, not the program.
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/S.exe")));
}

TEST_F(UpdateSectionTest, AnItemAddressOtherThanHttpsIsNotOpened)
{
    withTrustCheck = false;
    // Plain http, file, javascript and an https url with no host are each refused. Nothing is
    // opened, and the status turns to error with the download-failed text.
    for (const QString& address :
         {QStringLiteral("http://127.0.0.1/S.exe"), QStringLiteral("file:///tmp/S.exe"),
          QStringLiteral("javascript:alert(1)"), QStringLiteral("https:///S.exe")}) {
        SCOPED_TRACE(address.toStdString());
        server.respond(QStringLiteral("/appcast.xml"),
                       TestResponse{200, feedWith(QStringLiteral("1.5"), address, {})});
        UpdateSection section(collaborators());
        check(section);
        auto* website = section.findChild<QPushButton*>(QStringLiteral("websiteButton"));
        ASSERT_TRUE(website);
        website->click();
        EXPECT_TRUE(opener.urls.isEmpty());
        EXPECT_EQ(section.service().state().status, UpdateCheckStatus::error);
        EXPECT_EQ(statusTexts(section), QStringList{QStringLiteral("Download failed. Please try again.")});
    }
}

TEST_F(UpdateSectionTest, AChoiceThatCannotBeKeptLeavesTheSwitchAsItWasAndIsReported)
{
    UpdateService::Collaborators c = collaborators();
    // A throwing write must leave the switch checked and the service enabled, and report exactly
    // once with the thrown message.
    c.writeAutoCheck = [](bool) {
        throw Error(QStringLiteral("disk full"));
    };
    UpdateSection section(std::move(c));
    QStringList reported;
    // The handler is set after construction but before the click, so it sees the single failure.
    section.service().onAutoCheckWriteFailed = [&reported](const QString& why) {
        reported.append(why);
    };
    auto* toggle = section.findChild<QCheckBox*>(QStringLiteral("autoCheckSwitch"));
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(section.service().state().autoCheckEnabled);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("disk full")));
}

TEST_F(UpdateSectionTest, WithTheDailyCheckTheSwitchSurvivesARestart)
{
    // A fresh temporary folder means the store starts with no saved choice, so the first section
    // shows the switch on.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    // The lambda fills the caller's daily pointer so the caller owns it, while the section's read
    // and write capture its raw pointer d.
    const auto sectionOverStore = [this, &path](std::unique_ptr<DailyUpdateCheck>& daily) {
        daily = std::make_unique<DailyUpdateCheck>(
            DailyUpdateCheck::Collaborators{PreferenceStore::open(path), {}});
        DailyUpdateCheck* d = daily.get();
        UpdateService::Collaborators c = collaborators();
        c.readAutoCheck = [d] {
            return d->isEnabled();
        };
        c.writeAutoCheck = [d](bool on) {
            d->setEnabled(on);
        };
        return std::make_unique<UpdateSection>(std::move(c));
    };
    const auto switchOf = [](UpdateSection& section) {
        return section.findChild<QCheckBox*>(QStringLiteral("autoCheckSwitch"));
    };

    std::unique_ptr<DailyUpdateCheck> daily;
    auto section = sectionOverStore(daily);
    EXPECT_TRUE(switchOf(*section)->isChecked());
    switchOf(*section)->click();
    EXPECT_FALSE(daily->isEnabled());

    // The section is reset before daily because its collaborators call through the raw pointer to
    // daily.
    section.reset();
    daily.reset();
    // A new store over the same file reads back the off choice. One click turns it on again, and
    // the third section must see that.
    section = sectionOverStore(daily);
    EXPECT_FALSE(switchOf(*section)->isChecked());
    switchOf(*section)->click();

    section.reset();
    daily.reset();
    section = sectionOverStore(daily);
    EXPECT_TRUE(switchOf(*section)->isChecked());
}

TEST_F(UpdateSectionTest, ADownloadGoesOnAfterTheSectionIsClosed)
{
    // The first installer never answers, so its download can only end through the headers
    // time-out.
    server.respond(QStringLiteral("/Setup.exe"),
                   TestResponse{200, QByteArray(300 * 1024, 's'), Mode::silent});
    server.respond(QStringLiteral("/appcast.xml"),
                   TestResponse{200, feedWith(QStringLiteral("1.5"),
                                              server.url(QStringLiteral("/Setup.exe")).toString(), {})});
    // The later installer answers fully, so its download completes after its section is destroyed.
    server.respond(QStringLiteral("/Later.exe"), TestResponse{200, QByteArray(300 * 1024, 's')});
    {
        UpdateSection section(collaborators());
        check(section);
        // The section is destroyed right after the click, while the download is still under way.
        section.findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
    }
    // The first download's server never answers; its time-out ends the service that went on.
    scheduler.pass(UpdateService::kDownloadHeadersTimeout);
    QCoreApplication::processEvents();
    // processEvents alone does not run pending deleteLater deletions, so they are flushed here
    // before the next section is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    server.respond(QStringLiteral("/appcast.xml"),
                   TestResponse{200, feedWith(QStringLiteral("1.5"),
                                              server.url(QStringLiteral("/Later.exe")).toString(), {})});
    {
        UpdateSection section(collaborators());
        check(section);
        section.findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
    }
    // One quit and one started installer, for Later.exe, show that the second download ran on
    // after its section closed and that the first started nothing.
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("/Later.exe")));
}

} // namespace
