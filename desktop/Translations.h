#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

// The program's texts in the user's language. English is the language the
// texts are written in, so an English desktop, or a language with no
// translation, needs nothing loaded.
namespace Translations {

// The base name of the program's translation files: "restiq-alarm_de.qm".
inline constexpr const char *FileBaseName = "restiq-alarm";
// The folder, beside the binary and in the installed data folder, that holds them.
inline constexpr const char *FolderName = "translations";

// Installs into the application the program's translation for the first of
// the user's languages, in their order of preference (by default the
// desktop's: LANGUAGE, then LC_ALL, LC_MESSAGES or LANG), that has one, and
// Qt's own for the same language, which translates the standard buttons and
// dialogs. A language is a name such as "de", "de-AT" or "de_AT". English
// before any translated language keeps the program in English, as the user
// asked. The program's files are looked for in the given folders, or where
// none are given, in the "translations" folder beside the binary and in the
// installed data folder. Returns the language loaded for the program ("de"),
// or an empty text when the program stays in English. The month and day
// names of dates in the texts follow the language loaded (English when none).
QString install(QCoreApplication &application,
                const QStringList &languages = QLocale::system().uiLanguages(),
                const QStringList &folders = {});

// Takes out again whatever install() installed, so a test can change language.
void uninstall(QCoreApplication &application);

} // namespace Translations
