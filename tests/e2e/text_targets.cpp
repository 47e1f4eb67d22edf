#include "text_targets.h"

#include <QDir>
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

// A terminal with a shell that puts it in raw mode (no line editing, no echo, a Return stays a
// carriage return) and appends every byte it reads to a file: xterm, or xfce4-terminal for the
// terminals built on VTE.
class TerminalTarget final : public TextTarget
{
public:
    explicit TerminalTarget(TargetKind kind) : m_kind(kind)
    {
        if (!m_dir.isValid()) {
            return;
        }
        const QString windowFile = m_dir.filePath(QStringLiteral("window"));
        QFile(inputPath()).open(QIODevice::WriteOnly);
        m_process.setProcessEnvironment(targetEnvironment());
        // Its font warnings are noise here.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        const QStringList shell{QStringLiteral("/bin/sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("stty raw -echo && echo \"$WINDOWID\" > \"$1.part\" && "
                                               "mv \"$1.part\" \"$1\" && exec cat >> \"$2\""),
                                QStringLiteral("sh"),
                                windowFile,
                                inputPath()};
        if (kind == TargetKind::Vte) {
            // A text with a line break would wait behind its question whether to paste it.
            QDir(m_dir.path()).mkpath(QStringLiteral("config/xfce4/terminal"));
            QFile config(m_dir.filePath(QStringLiteral("config/xfce4/terminal/terminalrc")));
            if (!config.open(QIODevice::WriteOnly) ||
                config.write("[Configuration]\nMiscShowUnsafePasteDialog=FALSE\n") < 0) {
                return;
            }
            config.close();
            QProcessEnvironment env = targetEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
            m_process.setProcessEnvironment(env);
            // Without its server it needs no session bus, and each test gets a process of its own.
            m_process.start(QStringLiteral("xfce4-terminal"),
                            QStringList{QStringLiteral("--disable-server"), QStringLiteral("--title"),
                                        QStringLiteral("vte target"), QStringLiteral("--geometry"),
                                        QStringLiteral("80x24"), QStringLiteral("-x")} +
                                shell);
        } else {
            m_process.start(QStringLiteral("xterm"),
                            QStringList{QStringLiteral("-u8"), QStringLiteral("-title"),
                                        QStringLiteral("xterm target"), QStringLiteral("-geometry"),
                                        QStringLiteral("80x24"), QStringLiteral("-e")} +
                                shell);
        }
        QFile file(windowFile);
        if (!waitUntil([&] { return file.exists(); }, 30000) || !file.open(QIODevice::ReadOnly)) {
            return;
        }
        // The terminal widget's window, inside the top-level one the window manager manages
        // (xterm), or that top-level itself (VTE).
        m_terminal = file.readAll().trimmed().toULong();
    }
    ~TerminalTarget() override { stop(m_process); }

    const char* name() const override { return targetName(m_kind); }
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

    TargetKind m_kind;
    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned long m_terminal = 0;
};

// A text widget of another toolkit run by a script that writes its text to a file when asked: Tk
// (tk_sink.tcl under wish) or GTK (gtk_sink.py under Debian's Python).
class ScriptTarget final : public TextTarget
{
public:
    explicit ScriptTarget(TargetKind kind) : m_kind(kind)
    {
        if (!m_dir.isValid()) {
            return;
        }
        m_process.setProcessEnvironment(targetEnvironment());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (kind == TargetKind::Gtk) {
            m_process.start(QStringLiteral(QB_SYSTEM_PYTHON), {QStringLiteral(QB_GTK_SINK), outPath()});
        } else {
            m_process.start(QStringLiteral("wish"), {QStringLiteral(QB_TK_SINK), outPath()});
        }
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
    ~ScriptTarget() override
    {
        m_process.closeWriteChannel();
        stop(m_process);
    }

    const char* name() const override { return targetName(m_kind); }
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
        // Tk's window for "." sits inside a wrapper of its own, which the window manager manages;
        // GTK's is the managed one.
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

    TargetKind m_kind;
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
    case TargetKind::Vte:
        return "xfce4-terminal";
    case TargetKind::Tk:
        return "Tk";
    case TargetKind::Gtk:
        return "GTK";
    }
    return "?";
}

QString targetMissing(TargetKind kind)
{
    const char* program = kind == TargetKind::Xterm ? "xterm"
                          : kind == TargetKind::Vte ? "xfce4-terminal"
                          : kind == TargetKind::Tk  ? "wish"
                                                    : nullptr;
    if (program && QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
            .arg(QString::fromLatin1(program));
    }
    if (kind == TargetKind::Gtk) {
        QProcess probe;
        probe.start(QStringLiteral(QB_SYSTEM_PYTHON),
                    {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0) {
            return QStringLiteral("GTK 3 for Python is not installed (scripts/install-deps.sh installs it)");
        }
    }
    return {};
}

std::unique_ptr<TextTarget> startTarget(TargetKind kind)
{
    switch (kind) {
    case TargetKind::Qt:
        return std::make_unique<QtTarget>();
    case TargetKind::Xterm:
    case TargetKind::Vte:
        return std::make_unique<TerminalTarget>(kind);
    case TargetKind::Tk:
    case TargetKind::Gtk:
        return std::make_unique<ScriptTarget>(kind);
    }
    return nullptr;
}

} // namespace qb::test
