#pragma once

#include "stores/observable_store.h"
#include "updates/installer_signature.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qb {

class HttpClient;
class HttpReply;

enum class UpdateCheckStatus
{
    idle,
    checking,
    upToDate,
    updateAvailable,
    downloading,
    error,
};

// Why the section is in its error status; the view turns it into the text of the current language.
enum class UpdateError
{
    none,
    serverUnreachable,
    noWindowsItem,
    checkFailed,
    downloadStatus,
    downloadFailed,
};

// What the update section shows. Nothing of it is stored: each new section starts at idle.
struct UpdateSectionState
{
    bool autoCheckEnabled = true;
    UpdateCheckStatus status = UpdateCheckStatus::idle;
    std::optional<QString> version;
    std::optional<QString> downloadUrl;
    std::optional<QString> releaseNotes;
    UpdateError error = UpdateError::none;
    // The status code of a download answered with anything but 200.
    int errorStatusCode = 0;
    // 0 to 1; stays 0 when the server gives no length.
    double downloadProgress = 0;

    bool operator==(const UpdateSectionState&) const = default;
};

// The update section's own check of the feed and the download, verification and start of a newer
// installer. Feed and installer are fetched over https only; the installer is written into a
// private folder made for it and started only when the system's trust check says it is signed by
// the publisher. Every failure ends in the error status.
class UpdateService : public QObject, public ObservableStore<UpdateSectionState>
{
public:
    // The whole feed must arrive within this time and stay within this size.
    static constexpr std::chrono::milliseconds kFeedTimeout{10000};
    static constexpr qint64 kFeedMaxBytes = 4 * 1024 * 1024;
    // The installer's status and headers must arrive within this time; after that the body may take
    // as long as it needs while bytes keep arriving at least once in every stall period.
    static constexpr std::chrono::milliseconds kDownloadHeadersTimeout{30000};
    static constexpr std::chrono::milliseconds kDownloadStallTimeout{60000};
    static constexpr qint64 kInstallerMaxBytes = qint64(1024) * 1024 * 1024;

    struct Collaborators
    {
        QUrl feedUrl;
        QString installedVersion;
        QString installedBuild;
        // Private download folders are made inside it.
        QString temporaryRoot;
        // PEM certificates: when any is given, every request trusts these roots alone; otherwise
        // the system's trusted roots apply.
        QList<QByteArray> trustedRootsPem;
        // Null where the platform has no trust check: then no installer is ever started.
        std::function<std::unique_ptr<InstallerSignatureCheck>()> signatureCheck;
        // Run before the installer starts, so that no edit is lost when the program ends.
        std::function<void()> finishSaving;
        // Starts the installer detached; false when it could not be started.
        std::function<bool(const QString& path)> startInstaller;
        // Ends the program.
        std::function<void()> quit;
        // The automatic checks: the update library's, or the program's own daily check where there
        // is no library. A write that fails throws; the switch then keeps its value.
        std::function<bool()> readAutoCheck;
        std::function<void(bool)> writeAutoCheck;
        // More than this ends the download.
        qint64 installerMaxBytes = kInstallerMaxBytes;
    };

    explicit UpdateService(Collaborators collaborators, QObject* parent = nullptr);
    ~UpdateService() override;

    // A choice that could not be kept leaves the switch as it was and is reported to
    // onAutoCheckWriteFailed.
    void toggleAutoCheck(bool enabled);
    // Reads the feed; ignored while a check or a download runs.
    void checkNow();
    // Downloads, verifies and starts the offered installer; does nothing without one.
    void downloadAndInstall();
    // Where no installer may start: hands the offered item's address to the browser, https only;
    // any other address is refused and ends in the error status. Does nothing without an offer.
    void openOfferedItem();
    // Whether this platform can verify, and so start, an installer at all.
    bool canInstall() const { return static_cast<bool>(m_collaborators.signatureCheck); }

    // The file name a download address gives: the last segment of its path, or none when that is
    // empty, "." or "..", or holds a separator.
    static std::optional<QString> installerFileName(const QUrl& url);

    // The reason a choice of the switch could not be kept.
    std::function<void(const QString& why)> onAutoCheckWriteFailed;

private:
    void finishCheck(HttpReply* reply, const QByteArray& body, bool timedOut, bool tooLarge);
    void onDownloadHeaders();
    void onDownloadData();
    void onDownloadFinished();
    void failDownload(UpdateError error, int statusCode, const QString& why);
    void removeDownloadFolder();
    void armStallTimer(quint64 generation);
    void installDownloaded();
    void update(const std::function<void(UpdateSectionState&)>& change);
    // Null, with the reason in why, when the network cannot be reached at all.
    HttpReply* get(const QUrl& url, QString& why);

    Collaborators m_collaborators;
    // Made at the first request, so that the network is taken up only when it is used.
    HttpClient* m_network = nullptr;
    // Every request gets its own number; a time-out that fires for an earlier one is ignored.
    quint64 m_generation = 0;
    QPointer<HttpReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QString m_filePath;
    // The private folder of the download under way or of the installer started; empty otherwise.
    QString m_downloadFolder;
    qint64 m_expected = 0;
    qint64 m_received = 0;
    qint64 m_receivedAtLastStallCheck = 0;
    bool m_headersArrived = false;
    bool m_stopped = false;
};

} // namespace qb
