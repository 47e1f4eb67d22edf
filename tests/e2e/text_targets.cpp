#include "text_targets.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace qb::test {

namespace {

// No input method between the keys and the program, in a UTF-8 locale, so that xterm and Tk turn
// every keysym into its character rather than only Latin-1 ones.
QProcessEnvironment targetEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=none"));
    return env;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 3000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

class QtTarget final : public TextTarget
{
public:
    const char* name() const override { return targetName(TargetKind::Qt); }
    bool started() const override { return m_sink.started(); }
    bool clear() override { return m_sink.command("clear") && m_sink.waitForText(QString()); }
    QString received() override { return m_sink.text(); }
    bool focus(const TestDisplay& display) override { return m_sink.focus(display); }

private:
    Sink m_sink;
};

// xterm with a shell that puts the terminal in raw mode (no line editing, no echo, a Return stays
// a carriage return) and appends every byte it reads to a file.
class XtermTarget final : public TextTarget
{
public:
    XtermTarget()
    {
        if (!m_dir.isValid()) {
            return;
        }
        const QString windowFile = m_dir.filePath(QStringLiteral("window"));
        QFile(inputPath()).open(QIODevice::WriteOnly);
        m_process.setProcessEnvironment(targetEnvironment());
        // Its font warnings are noise here.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xterm"),
                        {QStringLiteral("-u8"), QStringLiteral("-title"), QStringLiteral("xterm target"),
                         QStringLiteral("-geometry"), QStringLiteral("80x24"), QStringLiteral("-e"),
                         QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("stty raw -echo && echo \"$WINDOWID\" > \"$1.part\" && "
                                        "mv \"$1.part\" \"$1\" && exec cat >> \"$2\""),
                         QStringLiteral("sh"), windowFile, inputPath()});
        QFile file(windowFile);
        if (!waitUntil([&] { return file.exists(); }, 30000) || !file.open(QIODevice::ReadOnly)) {
            return;
        }
        // The terminal widget's window, inside the top-level one the window manager manages.
        m_terminal = file.readAll().trimmed().toULong();
    }
    ~XtermTarget() override { stop(m_process); }

    const char* name() const override { return targetName(TargetKind::Xterm); }
    bool started() const override { return m_terminal != 0; }
    bool clear() override
    {
        // cat appends, so it keeps writing at the start of the emptied file.
        QFile file(inputPath());
        return file.resize(0);
    }
    QString received() override
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    bool focus(const TestDisplay& display) override
    {
        const unsigned long topLevel = display.clientWindowOf(m_terminal);
        display.activate(topLevel);
        return waitUntil([&] { return display.activeWindow() == topLevel && display.focusWithin(topLevel); });
    }

private:
    QString inputPath() const { return m_dir.filePath(QStringLiteral("input")); }

    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned long m_terminal = 0;
};

// A Tk text widget (tk_sink.tcl under wish) that writes its text to a file when asked.
class TkTarget final : public TextTarget
{
public:
    TkTarget()
    {
        if (!m_dir.isValid()) {
            return;
        }
        m_process.setProcessEnvironment(targetEnvironment());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("wish"), {QStringLiteral(QB_TK_SINK), outPath()});
        // It shows once the window manager has mapped the window, which a busy one does late.
        if (!waitUntil([this] { return m_process.canReadLine(); }, 30000)) {
            return;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("ready ")) {
            bool ok = false;
            m_window = line.mid(6).toULong(&ok, 0);
        }
    }
    ~TkTarget() override
    {
        m_process.closeWriteChannel();
        stop(m_process);
    }

    const char* name() const override { return targetName(TargetKind::Tk); }
    bool started() const override { return m_window != 0; }
    bool clear() override { return ask("clear") == "ok"; }
    QString received() override
    {
        if (ask("save") != "ok") {
            return {};
        }
        QFile file(outPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool focus(const TestDisplay& display) override
    {
        // Tk's window for "." sits inside a wrapper of its own, which the window manager manages.
        const unsigned long topLevel = display.clientWindowOf(m_window);
        display.activate(topLevel);
        if (!waitUntil([&] { return display.activeWindow() == topLevel; })) {
            return false;
        }
        return waitUntil([this] { return ask("focused?") == "yes"; }, 2000) ||
               (display.activate(topLevel), waitUntil([this] { return ask("focused?") == "yes"; }));
    }

private:
    QString outPath() const { return m_dir.filePath(QStringLiteral("text")); }

    QByteArray ask(const QByteArray& command)
    {
        m_process.write(command + '\n');
        if (!waitUntil([this] { return m_process.canReadLine(); })) {
            return {};
        }
        return m_process.readLine().trimmed();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned long m_window = 0;
};

} // namespace

const char* targetName(TargetKind kind)
{
    switch (kind) {
    case TargetKind::Qt:
        return "Qt";
    case TargetKind::Xterm:
        return "xterm";
    case TargetKind::Tk:
        return "Tk";
    }
    return "?";
}

QString targetMissing(TargetKind kind)
{
    const char* program = kind == TargetKind::Xterm ? "xterm" : kind == TargetKind::Tk ? "wish" : nullptr;
    if (program && QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
            .arg(QString::fromLatin1(program));
    }
    return {};
}

std::unique_ptr<TextTarget> startTarget(TargetKind kind)
{
    switch (kind) {
    case TargetKind::Qt:
        return std::make_unique<QtTarget>();
    case TargetKind::Xterm:
        return std::make_unique<XtermTarget>();
    case TargetKind::Tk:
        return std::make_unique<TkTarget>();
    }
    return nullptr;
}

} // namespace qb::test
