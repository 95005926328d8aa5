#include "CommandLine.h"

#include "VersionInfoResource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

// The options Qt's application objects take for themselves; they are handed
// on untouched, and not listed in the help.
void acceptDesktopOptions(QCommandLineParser &parser)
{
    const char *const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
        "qwindowtitle", "geometry", "title", "icon", "session", "display", "name", "style", "stylesheet",
        "qmljsdebugger", "dialogs",
    };
    const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));

    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform xcb"); so are
    // ours then, which also keeps "-version" and "-help" working.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        translated("A break-reminder alarm clock: it shows the time and the time left until the next "
                   "alarm, and reminds you to take a break with a sound and a pop-up.\n"
                   "Alarms and options are set in the program's preferences."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                        translated("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           translated("Show the program's version and exit."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    acceptDesktopOptions(parser);

    const bool parsed = parser.parse(arguments);
    const bool unexpected = parsed && !parser.positionalArguments().isEmpty();
    if (parsed && !unexpected && !parser.isSet(helpOption) && !parser.isSet(versionOption))
        return std::nullopt;

    // The help's usage line names the program as it was started; the parser
    // takes it from an application object, which needs no display.
    QCoreApplication application(argc, argv);
    const QString program = arguments.value(0, QStringLiteral("restiq-alarm"));
    if (!parsed || unexpected) {
        const QString error = parsed ? translated("Unexpected argument '%1'.").arg(parser.positionalArguments().first())
                                     : parser.errorText();
        print(stderr, QStringLiteral("%1: %2\n\n").arg(program, error) + parser.helpText());
        return 2;
    }
    if (parser.isSet(helpOption)) {
        print(stdout, parser.helpText());
        return 0;
    }

    // The version as the program's own file carries it, the same data the
    // About box shows.
    TVersionInfoResource versionInfo;
    versionInfo.Loaded();
    if (!versionInfo.FileVersionNumber().Valid) {
        print(stderr, translated("%1: the program's file holds no version information.\n").arg(program));
        return 1;
    }
    print(stdout, QStringLiteral("%1 %2\n").arg(versionInfo.FileDescription(), versionInfo.FileVersionNumber().AsString()));
    return 0;
}
