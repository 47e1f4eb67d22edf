/*
 * Checks the update feed and, on request, downloads the offered installer into a private temporary
 * folder, verifies its signature and starts it, publishing every step as an UpdateSectionState.
 * Each change of state goes through update, which edits a copy of the current state and sets it in
 * one step. Requests go through get, which makes the HTTP client on first use, gives the request a
 * new generation number and clears m_stopped; the delayed time-out and stall checks compare the
 * generation they captured, so they act only on the request they were armed for. checkNow ends in
 * finishCheck; downloadAndInstall runs through onDownloadHeaders and onDownloadData to
 * onDownloadFinished and installDownloaded, and every failure of a download passes through
 * failDownload.
 */
#include "updates/update_service.h"

#include "platform/desktop_opener.h"
#include "updates/appcast.h"
#include "updates/update_feed.h"
#include "updates/win_sparkle.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/http_client.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Needs a valid address, the https scheme and a host; an https address without a host is refused
// like any other scheme.
bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

} // namespace

// --- Installer signature checks of the platform

namespace {
// A function-local static, so the factory exists on first use whatever the order in which static
// objects are built; it stays empty until setInstallerSignatureCheckFactory is called.
InstallerSignatureCheckFactory& signatureCheckFactory()
{
    static InstallerSignatureCheckFactory factory;
    return factory;
}
} // namespace

void setInstallerSignatureCheckFactory(InstallerSignatureCheckFactory factory)
{
    signatureCheckFactory() = std::move(factory);
}

const InstallerSignatureCheckFactory& installerSignatureCheckFactory()
{
    return signatureCheckFactory();
}

std::unique_ptr<InstallerSignatureCheck> makeInstallerSignatureCheck()
{
    // Calling an empty std::function throws std::bad_function_call, hence the test; the factory
    // itself may still return nullptr.
    return signatureCheckFactory() ? signatureCheckFactory()() : nullptr;
}

// --- The service

UpdateService::UpdateService(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators))
{
    // The section starts at idle; the stored choice of automatic checks is read once here, and
    // without readAutoCheck the default of enabled stays.
    UpdateSectionState initial;
    if (m_collaborators.readAutoCheck) {
        initial.autoCheckEnabled = m_collaborators.readAutoCheck();
    }
    setState(initial);
}

UpdateService::~UpdateService()
{
    // The reply is disconnected before abort, so no signal the aborted reply sends reaches the
    // handlers of this service while it is destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateService::update(const std::function<void(UpdateSectionState&)>& change)
{
    // The change is made on a copy and set as a whole, so a change function never sees a
    // half-edited state.
    UpdateSectionState next = state();
    change(next);
    setState(std::move(next));
}

HttpReply* UpdateService::get(const QUrl& url, QString& why)
{
    // When the client cannot be made, why holds the reason and m_generation is left unchanged.
    if (!m_network) {
        m_network = HttpClient::create(this, why);
        if (!m_network) {
            return nullptr;
        }
    }
    // The transport never follows a redirect from https down to http.
    HttpRequest request;
    request.url = url;
    request.trustedRootsPem = m_collaborators.trustedRootsPem;
    // A new number makes every timer armed for an earlier request do nothing, and clearing
    // m_stopped lets the handlers of the new request act.
    ++m_generation;
    m_stopped = false;
    m_reply = m_network->get(request);
    return m_reply;
}

void UpdateService::toggleAutoCheck(bool enabled)
{
    // The choice is stored first and shown only after the write succeeded; without writeAutoCheck
    // only the state changes.
    if (m_collaborators.writeAutoCheck) {
        try {
            m_collaborators.writeAutoCheck(enabled);
        } catch (...) {
            const QString why = describeError(std::current_exception());
            qbWarning(lcUpdates) << "Error saving the automatic update check: " << why;
            // Redrawn with the old value, so the switch shows what is kept.
            update([](UpdateSectionState&) {});
            if (onAutoCheckWriteFailed) {
                onAutoCheckWriteFailed(why);
            }
            return;
        }
    }
    update([enabled](UpdateSectionState& s) { s.autoCheckEnabled = enabled; });
}

void UpdateService::openOfferedItem()
{
    const UpdateSectionState& current = state();
    // Only an offer in the updateAvailable status is opened; an address left over in another
    // status is ignored.
    if (!current.downloadUrl || current.status != UpdateCheckStatus::updateAvailable) {
        return;
    }
    const QUrl url(*current.downloadUrl);
    if (!isHttps(url)) {
        qbWarning(lcUpdates) << "Update addresses are opened over https only, not " << url.toDisplayString();
        update([](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = UpdateError::downloadFailed;
        });
        return;
    }
    // A refusal by the opener ends in the error status; a success leaves the state as it is.
    if (!DesktopOpener::current().openUrl(url)) {
        qbWarning(lcUpdates) << "The browser did not take the update's address";
        update([](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = UpdateError::downloadFailed;
        });
    }
}

void UpdateService::checkNow()
{
    const UpdateCheckStatus status = state().status;
    // A call during a check or a download is dropped, so only one request at a time owns m_reply.
    if (status == UpdateCheckStatus::checking || status == UpdateCheckStatus::downloading) {
        return;
    }
    // Checking is shown first and any earlier error cleared; each failure below then replaces it
    // with its own error.
    update([](UpdateSectionState& s) {
        s.status = UpdateCheckStatus::checking;
        s.error = UpdateError::none;
    });
    if (!isHttps(m_collaborators.feedUrl)) {
        qbWarning(lcUpdates) << "The update feed is read over https only, not over "
                             << m_collaborators.feedUrl.scheme();
        update([](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = UpdateError::serverUnreachable;
        });
        return;
    }

    QString why;
    HttpReply* reply = get(m_collaborators.feedUrl, why);
    if (!reply) {
        qbWarning(lcUpdates) << "Update check failed: " << why;
        update([](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = UpdateError::checkFailed;
        });
        return;
    }
    // Captured now, so the time-out below aborts only this request and not a later one.
    const quint64 generation = m_generation;
    // Heap values shared by the handlers below, because each lambda holds its own copy of the
    // pointers; finishCheck reads their final values.
    auto body = std::make_shared<QByteArray>();
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &HttpReply::readyRead, this, [reply, body, tooLarge] {
        const QByteArray chunk = reply->readAll();
        // Example: with the 4194304 bytes allowed, a body of 4194000 bytes and a chunk of 500
        // gives 4194500, so the reply is aborted and the chunk is not kept.
        if (body->size() + chunk.size() > kFeedMaxBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        body->append(chunk);
    });
    connect(reply, &HttpReply::finished, this,
            [this, reply, body, timedOut, tooLarge] { finishCheck(reply, *body, *timedOut, *tooLarge); });
    // After kFeedTimeout the reply is aborted only if it is still this request's and unfinished;
    // timedOut lets finishCheck name the time limit instead of the abort's error.
    Scheduler::current().delay(kFeedTimeout).then(this, [this, generation, timedOut] {
        if (generation == m_generation && m_reply && !m_reply->isFinished()) {
            *timedOut = true;
            m_reply->abort();
        }
    });
}

void UpdateService::finishCheck(HttpReply* reply, const QByteArray& body, bool timedOut, bool tooLarge)
{
    // Deleted later, since this runs from the reply's own finished signal.
    reply->deleteLater();
    // A later request may already own m_reply; only this reply's pointer is cleared.
    if (m_reply == reply) {
        m_reply = nullptr;
    }
    const auto fail = [this](UpdateError error, const QString& why) {
        qbWarning(lcUpdates) << "Update check failed: " << why;
        update([error](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = error;
        });
    };
    // Aborts made by this service are tested first, so their reason is reported rather than the
    // status or error of the aborted reply.
    if (timedOut) {
        fail(UpdateError::checkFailed,
             QStringLiteral("no complete answer within %1 s").arg(kFeedTimeout.count() / 1000));
        return;
    }
    if (tooLarge) {
        fail(UpdateError::checkFailed, QStringLiteral("the feed is larger than %1 bytes").arg(kFeedMaxBytes));
        return;
    }
    const std::optional<int> code = reply->statusCode();
    // Any status but 200 means the server answered but did not give the feed; with no status at
    // all the transport failed, handled next.
    if (code && *code != 200) {
        fail(UpdateError::serverUnreachable, QStringLiteral("status %1").arg(*code));
        return;
    }
    if (!code || reply->failed()) {
        fail(UpdateError::checkFailed, reply->errorString());
        return;
    }
    // The body is decoded with the help of the answer's content type; nullopt ends the check.
    const std::optional<QString> text = decodeFeedBody(body, reply->contentType());
    if (!text) {
        fail(UpdateError::checkFailed, QStringLiteral("the feed does not decode in its character set"));
        return;
    }
    const std::optional<AppcastItem> item = parseLatestWindowsItem(*text);
    if (!item) {
        fail(UpdateError::noWindowsItem, QStringLiteral("no Windows item in the feed"));
        return;
    }
    // The installed short version and build are compared with the item's; an equal or older item
    // reports upToDate with the installed version.
    if (isNewerVersion(item->shortVersion, item->version, m_collaborators.installedVersion,
                       m_collaborators.installedBuild)) {
        // The offered address is kept in downloadUrl, where downloadAndInstall and openOfferedItem
        // read it.
        update([&item](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::updateAvailable;
            s.version = item->shortVersion;
            s.downloadUrl = item->url;
            s.releaseNotes = item->releaseNotes;
        });
    } else {
        update([this](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::upToDate;
            s.version = m_collaborators.installedVersion;
        });
    }
}

std::optional<QString> UpdateService::installerFileName(const QUrl& url)
{
    // FullyDecoded, so percent escapes are judged as the characters they stand for. Example:
    // /dl/Setup%201.exe gives "Setup 1.exe"; a path ending in "/" gives an empty name and nullopt;
    // a path without a slash is taken whole.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) {
        return std::nullopt;
    }
    // A decoded "%5C" or "%2F" would make the name a path on Windows; a drive or stream mark too.
    for (const QChar c : name) {
        // Control characters below 0x20 are refused as well.
        if (c == u'\\' || c == u'/' || c == u':' || c.unicode() < 0x20) {
            return std::nullopt;
        }
    }
    return name;
}

void UpdateService::downloadAndInstall()
{
    const UpdateSectionState& current = state();
    // Any status but checking or downloading may start a download once an address was offered, so
    // an error after a failed download allows a retry with the same address.
    if (!current.downloadUrl || current.status == UpdateCheckStatus::checking ||
        current.status == UpdateCheckStatus::downloading) {
        return;
    }
    update([](UpdateSectionState& s) {
        s.status = UpdateCheckStatus::downloading;
        s.downloadProgress = 0;
    });
    // The counters are reset because an earlier attempt may have left them set.
    m_expected = 0;
    m_received = 0;
    m_receivedAtLastStallCheck = 0;
    // Resetting a QSaveFile without commit discards what it had written.
    m_file.reset();
    // A folder left from an earlier download belongs to the installer it started.
    m_downloadFolder.clear();

    const QUrl url(*current.downloadUrl);
    if (!isHttps(url)) {
        failDownload(UpdateError::downloadFailed, 0,
                     QStringLiteral("installers are fetched over https only, not from ") +
                         url.toDisplayString());
        return;
    }
    const std::optional<QString> name = installerFileName(url);
    if (!name) {
        failDownload(UpdateError::downloadFailed, 0,
                     QStringLiteral("the address names no file: ") + url.toDisplayString());
        return;
    }
    // A folder of our own for each download: nothing else is in it, so the installer is never
    // written over another file, and no other user can swap it before it starts.
    QTemporaryDir folder(
        QDir(m_collaborators.temporaryRoot).filePath(QStringLiteral("quillbeam-update-XXXXXX")));
    // QTemporaryDir replaces XXXXXX with random characters and makes the folder when it is built;
    // isValid is false when it could not be made.
    if (!folder.isValid()) {
        failDownload(UpdateError::downloadFailed, 0,
                     QStringLiteral("cannot make a download folder: ") + folder.errorString());
        return;
    }
    // The installer must outlive the program that starts it; a failed download removes the folder
    // itself (removeDownloadFolder).
    folder.setAutoRemove(false);
    // Recorded before the file is opened, so every failure from here on has failDownload remove
    // the folder.
    m_downloadFolder = folder.path();
    m_filePath = QDir(folder.path()).filePath(*name);
    // QSaveFile writes to a temporary file and renames it to m_filePath only on commit, so
    // m_filePath names a complete installer or nothing.
    m_file = std::make_unique<QSaveFile>(m_filePath);
    // Unbuffered: every write reaches the file or fails at once, so a full disk is never mistaken
    // for a finished download (a buffered QSaveFile commits after a failed final flush).
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failDownload(UpdateError::downloadFailed, 0, m_file->errorString());
        return;
    }

    QString why;
    HttpReply* reply = get(url, why);
    if (!reply) {
        failDownload(UpdateError::downloadFailed, 0, why);
        return;
    }
    const quint64 generation = m_generation;
    // Reset for this request; until headers arrive only the headers time-out applies.
    m_headersArrived = false;
    connect(reply, &HttpReply::metaDataChanged, this, [this] {
        m_headersArrived = true;
        onDownloadHeaders();
    });
    connect(reply, &HttpReply::readyRead, this, &UpdateService::onDownloadData);
    connect(reply, &HttpReply::finished, this, &UpdateService::onDownloadFinished);
    // After kDownloadHeadersTimeout, 30 s, without headers the download fails, unless it has
    // stopped or a later request began.
    Scheduler::current().delay(kDownloadHeadersTimeout).then(this, [this, generation] {
        if (generation == m_generation && !m_stopped && m_reply && !m_headersArrived) {
            failDownload(UpdateError::downloadFailed, 0,
                         QStringLiteral("no answer within %1 s").arg(kDownloadHeadersTimeout.count() / 1000));
        }
    });
    armStallTimer(generation);
}

void UpdateService::armStallTimer(quint64 generation)
{
    // Rearms itself every stall period, comparing the bytes received now with the count of the
    // last round. Example: 5 MB at one round and still 5 MB at the next ends the download; 5 MB
    // then 6 MB records 6 MB and waits another period.
    Scheduler::current().delay(kDownloadStallTimeout).then(this, [this, generation] {
        // A stopped, finished or replaced download ends the chain.
        if (generation != m_generation || m_stopped || !m_reply) {
            return;
        }
        // Before the headers only their own wait applies.
        if (m_headersArrived && m_received == m_receivedAtLastStallCheck) {
            failDownload(UpdateError::downloadFailed, 0,
                         QStringLiteral("no data for %1 s").arg(kDownloadStallTimeout.count() / 1000));
            return;
        }
        m_receivedAtLastStallCheck = m_received;
        armStallTimer(generation);
    });
}

void UpdateService::onDownloadHeaders()
{
    if (m_stopped || !m_reply) {
        return;
    }
    const std::optional<int> code = m_reply->statusCode();
    // A redirect is followed or refused by the network layer; its end says which.
    if (!code || (*code >= 300 && *code < 400)) {
        return;
    }
    if (*code != 200) {
        failDownload(UpdateError::downloadStatus, *code, QStringLiteral("status %1").arg(*code));
        return;
    }
    // A missing or negative length gives 0, meaning unknown: progress then stays 0 and only
    // installerMaxBytes bounds the body.
    m_expected = std::max<qint64>(0, m_reply->contentLength().value_or(0));
    // With the default limit of 1073741824 bytes, a larger declared length fails before the body
    // is read.
    if (m_expected > m_collaborators.installerMaxBytes) {
        failDownload(
            UpdateError::downloadFailed, 0,
            QStringLiteral("the installer is larger than %1 bytes").arg(m_collaborators.installerMaxBytes));
    }
}

void UpdateService::onDownloadData()
{
    if (m_stopped || !m_reply || !m_file) {
        return;
    }
    const std::optional<int> code = m_reply->statusCode();
    // A missing status also compares unequal to 200, so bytes that arrive before a status are
    // dropped too.
    if (code != 200) {
        // The body of a redirect or a refusal is not the installer.
        m_reply->readAll();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // Both limits are tested before writing. Example: with 1000 bytes declared, 900 received and a
    // chunk of 200, the total of 1100 ends the download.
    if (m_received > m_collaborators.installerMaxBytes || (m_expected > 0 && m_received > m_expected)) {
        failDownload(UpdateError::downloadFailed, 0, QStringLiteral("more data than the installer may hold"));
        return;
    }
    // The file is unbuffered, so a short write means the disk took less, and the whole attempt
    // fails.
    if (m_file->write(chunk) != chunk.size()) {
        failDownload(UpdateError::downloadFailed, 0, m_file->errorString());
        return;
    }
    // Only with a known length; with m_expected 0 the progress stays 0.
    if (m_expected >= 1) {
        const double progress = static_cast<double>(m_received) / static_cast<double>(m_expected);
        // Redraw when the bar moves by a thousandth, not for every chunk.
        if (std::floor(progress * 1000) != std::floor(state().downloadProgress * 1000)) {
            update([progress](UpdateSectionState& s) { s.downloadProgress = progress; });
        }
    }
}

void UpdateService::onDownloadFinished()
{
    HttpReply* reply = m_reply;
    // Only the running download's finish counts; after failDownload m_stopped is set and the reply
    // disconnected.
    if (m_stopped || !reply) {
        return;
    }
    // Cleared before any failDownload below, so that call does not abort a reply that has
    // finished.
    m_reply = nullptr;
    reply->deleteLater();
    const std::optional<int> code = reply->statusCode();
    if (code && *code != 200) {
        failDownload(UpdateError::downloadStatus, *code, QStringLiteral("status %1").arg(*code));
        return;
    }
    if (!code || reply->failed()) {
        failDownload(UpdateError::downloadFailed, 0, reply->errorString());
        return;
    }
    // With a declared length a short body fails even when the transport reports success, e.g. 800
    // of 1000 bytes.
    if (m_expected > 0 && m_received != m_expected) {
        failDownload(UpdateError::downloadFailed, 0,
                     QStringLiteral("%1 of %2 bytes arrived").arg(m_received).arg(m_expected));
        return;
    }
    // The size on disk must equal the bytes counted and commit must succeed before the installer
    // is used.
    if (!m_file || m_file->size() != m_received || !m_file->commit()) {
        failDownload(UpdateError::downloadFailed, 0, m_file ? m_file->errorString() : QString());
        return;
    }
    m_file.reset();
    // From now on the header and stall timers leave the finished download alone.
    m_stopped = true;
    installDownloaded();
}

void UpdateService::installDownloaded()
{
    // Each failure here deletes the folder with the downloaded installer.
    const auto fail = [this](const QString& why) {
        qbWarning(lcUpdates) << "The installer was not started: " << why;
        removeDownloadFolder();
        update([](UpdateSectionState& s) {
            s.status = UpdateCheckStatus::error;
            s.error = UpdateError::downloadFailed;
        });
    };
    // A new check for each installer; with no factory or a null check, no installer is started.
    std::unique_ptr<InstallerSignatureCheck> check =
        m_collaborators.signatureCheck ? m_collaborators.signatureCheck() : nullptr;
    if (!check) {
        fail(QStringLiteral("this platform has no signature check"));
        return;
    }
    // The path is passed in native form, with backslashes on Windows, and the signer must be
    // kUpdateCompanyName.
    if (!check->isSignedBy(QDir::toNativeSeparators(m_filePath).toStdU16String(), kUpdateCompanyName)) {
        fail(QStringLiteral("it carries no valid signature of the publisher"));
        return;
    }
    // Edits are saved before the installer starts, since quit follows at once.
    if (m_collaborators.finishSaving) {
        m_collaborators.finishSaving();
    }
    // A missing startInstaller counts as a failure to start.
    if (!m_collaborators.startInstaller || !m_collaborators.startInstaller(m_filePath)) {
        fail(QStringLiteral("it could not be started"));
        return;
    }
    // On success the folder stays, because it holds the installer that now runs.
    if (m_collaborators.quit) {
        m_collaborators.quit();
    }
}

void UpdateService::removeDownloadFolder()
{
    if (m_downloadFolder.isEmpty()) {
        return;
    }
    if (!QDir(m_downloadFolder).removeRecursively()) {
        qbWarning(lcUpdates) << "The folder of a failed update download could not be removed";
    }
    // Cleared even when removal failed, so later calls do not try the same folder again.
    m_downloadFolder.clear();
}

void UpdateService::failDownload(UpdateError error, int statusCode, const QString& why)
{
    // Set first, so any data, headers, finish or timer that still arrives for this download does
    // nothing.
    m_stopped = true;
    qbWarning(lcUpdates) << "Update download failed: " << why;
    if (m_reply) {
        HttpReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnected before abort, so no signal of the aborted reply reaches onDownloadFinished
        // and reports a second failure.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // An unfinished file is discarded, and its folder with it: each attempt may fetch up to the
    // installer's size limit.
    m_file.reset();
    removeDownloadFolder();
    update([error, statusCode](UpdateSectionState& s) {
        s.status = UpdateCheckStatus::error;
        s.error = error;
        // statusCode is 0 for every failure without an HTTP status.
        s.errorStatusCode = statusCode;
    });
}

} // namespace qb
