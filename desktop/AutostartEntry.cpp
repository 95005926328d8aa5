#include "AutostartEntry.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// The value of a key in the [Desktop Entry] group, with the string escapes
// undone; empty when the key is missing.
QString entryValue(const QString &text, const QString &key)
{
    bool inMainGroup = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        const QString raw = line.mid(equals + 1).trimmed();
        QString value;
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar escaped = raw[++i];
            if (escaped == QLatin1Char('n'))
                value += QLatin1Char('\n');
            else if (escaped == QLatin1Char('t'))
                value += QLatin1Char('\t');
            else if (escaped == QLatin1Char('r'))
                value += QLatin1Char('\r');
            else if (escaped == QLatin1Char('s'))
                value += QLatin1Char(' ');
            else
                value += escaped;
        }
        return value;
    }
    return QString();
}

// The program an Exec value starts: its first argument, unquoted.
QString firstArgument(const QString &exec)
{
    QString argument;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                argument += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                argument += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(' ')) {
            if (!argument.isEmpty())
                break;
        } else {
            argument += c;
        }
    }
    return argument.replace(QLatin1String("%%"), QLatin1String("%"));
}

[[noreturn]] void fail(const QString &what, const QString &reason)
{
    throw Exception(QStringLiteral("%1\n\n%2").arg(what, reason));
}

} // namespace

AutostartEntry::AutostartEntry(const QString &name, const QString &program)
    : m_name(name)
    , m_program(program.isEmpty() ? runningProgram() : program)
{
}

QString AutostartEntry::runningProgram()
{
#ifdef Q_OS_LINUX
    // Qt gives no path at all for a program whose folder's name is not UTF-8
    // (it finds no file under the name it decoded): the bytes the kernel
    // names it by are read here, and decoded with the invalid ones marked,
    // so that the reason an entry cannot name it can be told.
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && size_t(length) < sizeof buffer) {
        const QString path = QString::fromUtf8(buffer, qsizetype(length));
        // A file replaced since it started (an upgrade) is named with
        // " (deleted)" after it: Qt's answer is the better one then.
        if (path.contains(QChar::ReplacementCharacter) || QFileInfo::exists(path))
            return path;
    }
#endif
    return QCoreApplication::applicationFilePath();
}

QString AutostartEntry::path()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/restiq-alarm.desktop"));
}

QString AutostartEntry::execValue(const QString &program)
{
    // The argument is always quoted, which the rules allow for any argument
    // and require for one with a blank or another reserved character; inside
    // the quotes ", `, $ and \ take a backslash. Then the value as a whole is
    // a desktop-entry string, whose own escapes double every backslash, and
    // % is doubled so it is no field code.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else if (c == QLatin1Char('%'))
            value += QLatin1String("%%");
        else
            value += c;
    }
    return value;
}

QString AutostartEntry::text() const
{
    QString name = m_name;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Icon=restiq-alarm\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, execValue(m_program));
}

bool AutostartEntry::isEnabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry is a small text; anything larger is no entry of ours.
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    if (entryValue(text, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    const QString program = firstArgument(entryValue(text, QStringLiteral("Exec")));
    return !program.isEmpty() && QFileInfo(program).absoluteFilePath() == QFileInfo(m_program).absoluteFilePath();
}

QString AutostartEntry::whyNoEntryCanStart(const QString &program)
{
    // An entry must name the program by its whole path.
    if (!QDir::isAbsolutePath(program))
        return tr("The program cannot tell where its own file is, so no entry can name it.");
    // The file system gave bytes that are no UTF-8 text: the name lost them on
    // the way, and a desktop entry, which is UTF-8, cannot hold them.
    if (program.contains(QChar::ReplacementCharacter))
        return tr("Its folder's name is not valid text (UTF-8), which a desktop entry cannot name. "
                  "Move the program to a folder with another name.");
    // A percent sign is written %% by the desktop-entry rules, but desktops
    // built on GLib look for the program under the name with %% in it, find
    // none, and skip the entry.
    if (program.contains(QLatin1Char('%')))
        return tr("Its path holds a percent sign (%), which desktops cannot start from a session entry. "
                  "Move the program to a folder with another name.");
    return QString();
}

void AutostartEntry::setEnabled(bool enabled) const
{
    const QString entry = path();
    if (!enabled) {
        QFile file(entry);
        if (file.exists() && !file.remove())
            fail(tr("The program could not be taken out of the session start:"),
                 QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(entry), file.errorString()));
        return;
    }
    if (const QString why = whyNoEntryCanStart(m_program); !why.isEmpty())
        fail(tr("The program could not be added to the session start:"),
             QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(m_program), why));
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QSaveFile file(entry);
    const QByteArray bytes = text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(tr("The program could not be added to the session start:"),
             QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(entry), file.errorString()));
}
