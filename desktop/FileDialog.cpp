/*
 * Answers file-open requests from a queue filled in advance or, once that is empty, from a modal
 * QFileDialog. Both routes share one process-wide record, updated before the answer is chosen.
 */
#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Answers
{
    QStringList next;
    int requests = 0;
    QString lastFilter;
    QString lastFolder;
};

Answers &answers()
{
    static Answers state;
    return state;
}

// An existing "/music/a.wav" gives "/music"; a missing file gives an empty text even if its folder
// exists.
QString startFolder(const QString &current)
{
    if (current.isEmpty())
        return {};
    const QFileInfo info(current);
    // Tested before exists(), which is also true of a folder and would lead to its parent.
    if (info.isDir())
        return info.absoluteFilePath();
    if (info.exists())
        return info.absolutePath();
    return {};
}

} // namespace

QString FileDialog::getOpenFileName(QWidget *parent, const QString &filter,
                                    const QString &defaultSuffix, const QString &current)
{
    ++answers().requests;
    answers().lastFilter = filter;
    answers().lastFolder = startFolder(current);
    // The list is tested, not the name, so a queued empty name still counts as an answer.
    if (!answers().next.isEmpty())
        return answers().next.takeFirst();

    QFileDialog dialog(parent, QFileDialog::tr("Open"), startFolder(current), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
}

void FileDialog::setNextFileName(const QString &fileName)
{
    answers().next.append(fileName);
}

void FileDialog::clearNextFileNames()
{
    // The request count and last arguments survive this, so counts are best compared as
    // differences.
    answers().next.clear();
}

int FileDialog::requestCount()
{
    return answers().requests;
}

QString FileDialog::lastFilter()
{
    return answers().lastFilter;
}

QString FileDialog::lastFolder()
{
    return answers().lastFolder;
}
