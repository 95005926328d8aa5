#include "Translations.h"

#include "platform/DataFiles.h"
#include "platform/DateTimeFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// Owned here rather than by the application object, so uninstall() can take
// them out again; they live until the program ends.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

QStringList programFolders(const QStringList &given)
{
    if (!given.isEmpty())
        return given;
    QStringList folders;
    for (const QString &dataFolder : DataFiles::folders())
        folders << dataFolder + QLatin1Char('/') + QLatin1String(Translations::FolderName);
    return folders;
}

// The language of a loaded file, from its name: "restiq-alarm_de_AT.qm" is "de_AT".
QString languageOf(const QTranslator &translator)
{
    const QString base = QFileInfo(translator.filePath()).completeBaseName();
    return base.mid(int(qstrlen(Translations::FileBaseName)) + 1);
}

} // namespace

namespace Translations {

namespace {

QString installFirstFound(QCoreApplication &application, const QStringList &languages, const QStringList &folders)
{
    const QStringList searched = programFolders(folders);
    for (QString language : languages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // The texts are written in English: nothing to load, and a language
        // the user ranks lower must not win.
        if (QLocale(language).language() == QLocale::English)
            return {};
        for (const QString &folder : searched) {
            auto program = std::make_unique<QTranslator>();
            // Tries "restiq-alarm_de_AT.qm", then "restiq-alarm_de.qm".
            if (!program->load(QLatin1String(FileBaseName) + QLatin1Char('_') + language, folder))
                continue;
            const QString loaded = languageOf(*program);
            application.installTranslator(program.get());
            installed().push_back(std::move(program));
            // Qt's own texts in the same language: the buttons of the
            // standard message box and file dialog.
            auto qt = std::make_unique<QTranslator>();
            if (qt->load(QStringLiteral("qtbase_") + loaded, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                application.installTranslator(qt.get());
                installed().push_back(std::move(qt));
            }
            return loaded;
        }
    }
    return {};
}

} // namespace

QString install(QCoreApplication &application, const QStringList &languages, const QStringList &folders)
{
    const QString loaded = installFirstFound(application, languages, folders);
    // The dates in the texts name their months and days in the texts'
    // language: English where nothing was loaded, whatever the system's.
    useNamesOf(loaded.isEmpty() ? QLocale(QLocale::English) : QLocale(loaded));
    return loaded;
}

void uninstall(QCoreApplication &application)
{
    for (const auto &translator : installed())
        application.removeTranslator(translator.get());
    installed().clear();
    useNamesOf(QLocale(QLocale::English));
}

} // namespace Translations
