#include "CommandLine.h"

#include "VersionInfoResource.h"

#include "desktop/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The texts are looked up in the user's language once an application object
// with the translations exists; before that they read as written.
QString translated(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

const char *const Description = QT_TRANSLATE_NOOP(
    "CommandLine",
    "A break-reminder alarm clock: it shows the time and the time left until the next "
    "alarm, and reminds you to take a break with a sound and a pop-up.\n"
    "Alarms and options are set in the program's preferences.");
const char *const HelpText = QT_TRANSLATE_NOOP("CommandLine", "Show this help and exit.");
const char *const VersionText = QT_TRANSLATE_NOOP("CommandLine", "Show the program's version and exit.");
const char *const UnexpectedText = QT_TRANSLATE_NOOP("CommandLine", "Unexpected argument '%1'.");
const char *const NoVersionText =
    QT_TRANSLATE_NOOP("CommandLine", "%1: the program's file holds no version information.\n");

struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                            translated(HelpText)};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, translated(VersionText)};
    bool parsed = false;
    bool unexpected = false;

    explicit Parser(const QStringList &arguments);
};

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

Parser::Parser(const QStringList &arguments)
{
    // Qt's own options are written with one dash ("-platform xcb"); so are
    // ours then, which also keeps "-version" and "-help" working.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(translated(Description));
    parser.addOption(help);
    parser.addOption(version);
    acceptDesktopOptions(parser);
    parsed = parser.parse(arguments);
    unexpected = parsed && !parser.positionalArguments().isEmpty();
}

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));

    {
        const Parser plain(arguments);
        if (plain.parsed && !plain.unexpected && !plain.parser.isSet(plain.help)
            && !plain.parser.isSet(plain.version))
            return std::nullopt;
    }

    // Something to answer: an application object, which needs no display,
    // gives the usage line the program's name and the texts the user's
    // language, and the parser is set up again with the translated texts.
    QCoreApplication application(argc, argv);
    Translations::install(application);
    const Parser command(arguments);
    const QString program = arguments.value(0, QStringLiteral("restiq-alarm"));
    if (!command.parsed || command.unexpected) {
        const QString error = command.parsed
                                  ? translated(UnexpectedText).arg(command.parser.positionalArguments().first())
                                  : command.parser.errorText();
        print(stderr, QStringLiteral("%1: %2\n\n").arg(program, error) + command.parser.helpText());
        return 2;
    }
    if (command.parser.isSet(command.help)) {
        print(stdout, command.parser.helpText());
        return 0;
    }

    // The version as the program's own file carries it, the same data the
    // About box shows.
    TVersionInfoResource versionInfo;
    versionInfo.Loaded();
    if (!versionInfo.FileVersionNumber().Valid) {
        print(stderr, translated(NoVersionText).arg(program));
        return 1;
    }
    print(stdout, QStringLiteral("%1 %2\n").arg(versionInfo.FileDescription(), versionInfo.FileVersionNumber().AsString()));
    return 0;
}
