#include "DataFiles.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

QStringList dataFolders()
{
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QString binary = QCoreApplication::applicationDirPath();
        // Beside the binary: the build tree, and a program unpacked anywhere.
        folders << binary;
        // An installed tree moved as a whole keeps bin/ and share/ side by side.
        folders << binary + QStringLiteral("/../share/restiq-alarm");
    }
#ifdef RESTIQ_INSTALL_DATADIR
    folders << QStringLiteral(RESTIQ_INSTALL_DATADIR);
#endif
    return folders;
}

} // namespace

namespace DataFiles {

QStringList folders()
{
    return dataFolders();
}

QString locate(const QString &fileName)
{
    if (!FileNames::isBareName(fileName))
        return {};
    const QStringList folders = dataFolders();
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder), fileName);
        if (candidate.isFile())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    // The desktop's data folders ($XDG_DATA_DIRS), for an install under a
    // prefix other than the one the program was built for.
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("restiq-alarm/") + fileName);
}

QString resolve(const QString &name)
{
    if (!FileNames::isBareName(name) || QFileInfo::exists(name))
        return name;
    const QString shipped = locate(name);
    return shipped.isEmpty() ? name : shipped;
}

QStringList soundNames()
{
    return {QStringLiteral("Chime.wav"), QStringLiteral("Bell.wav"), QStringLiteral("Beeps.wav")};
}

QString storedName(const QString &path)
{
    const QFileInfo chosen(path);
    const QString shipped = locate(chosen.fileName());
    if (shipped.isEmpty() || QFileInfo(shipped).canonicalFilePath() != chosen.canonicalFilePath())
        return path;
    return chosen.fileName();
}

} // namespace DataFiles
