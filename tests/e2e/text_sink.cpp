// A small X client that holds the focus in end-to-end tests: a text field whose content is
// written to a file whenever it changes. A pasted image is written to "<file>.image" and its MIME
// type to "<file>.image-type". Commands on stdin: "clear", "focused?" (answers "yes" or "no"),
// "steal" (the next paste puts other content on the clipboard right after), "slow" (the next paste
// reads the clipboard's content half a second late, as a busy program would), "quit". Prints
// "ready <window id>", and "ok" after each other command.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class SinkEdit final : public QPlainTextEdit
{
public:
    explicit SinkEdit(QString outPath) : m_outPath(std::move(outPath))
    {
        // Bursts of keys are written once; a rename keeps readers from seeing half a file.
        m_saveTimer.setSingleShot(true);
        m_saveTimer.setInterval(5);
        connect(&m_saveTimer, &QTimer::timeout, this, [this] { save(); });
        connect(this, &QPlainTextEdit::textChanged, &m_saveTimer, qOverload<>(&QTimer::start));
        save();
    }

    bool stealNextPaste = false;
    bool slowNextPaste = false;

    void save()
    {
        m_saveTimer.stop();
        const QString partial = m_outPath + QStringLiteral(".part");
        QFile file(partial);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(toPlainText().toUtf8());
            file.close();
            std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(m_outPath).constData());
        }
    }

protected:
    // A paste that holds only an image must still reach insertFromMimeData.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return !imageFormat(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (slowNextPaste) {
            slowNextPaste = false;
            QThread::msleep(500);
        }
        writeFile(m_outPath + QStringLiteral(".hint"),
                  source->data(QStringLiteral("x-kde-passwordManagerHint")));
        const QString image = imageFormat(source);
        if (!image.isEmpty()) {
            // The type first: a reader waits for the image file and then reads both.
            writeFile(m_outPath + QStringLiteral(".image-type"), image.toUtf8());
            writeFile(m_outPath + QStringLiteral(".image"), source->data(image));
        }
        QPlainTextEdit::insertFromMimeData(source);
        if (stealNextPaste) {
            stealNextPaste = false;
            QGuiApplication::clipboard()->setText(QStringLiteral("stolen by the sink"));
        }
    }

private:
    static QString imageFormat(const QMimeData* source)
    {
        const QStringList formats = source->formats();
        for (const QString& format : formats) {
            if (format.startsWith(QLatin1String("image/"))) {
                return format;
            }
        }
        return {};
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    }

    QString m_outPath;
    QTimer m_saveTimer;
};

void reply(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    SinkEdit edit(QString::fromLocal8Bit(argv[1]));
    edit.setWindowTitle(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("text sink"));
    edit.resize(500, 300);
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (command == "clear") {
                edit.clear();
                edit.save();
            } else if (command == "focused?") {
                reply(edit.hasFocus() && edit.isActiveWindow() ? "yes" : "no");
                continue;
            } else if (command == "steal") {
                edit.stealNextPaste = true;
            } else if (command == "slow") {
                edit.slowNextPaste = true;
            } else if (command == "quit") {
                QCoreApplication::quit();
                return;
            }
            reply("ok");
        }
    });

    reply(QByteArray("ready " + QByteArray::number(edit.winId())).constData());
    return QApplication::exec();
}
