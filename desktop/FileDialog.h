#pragma once

#include <QString>

class QWidget;

// The program's file-open dialogs. Tests give the answer in advance, so no
// test ever waits on a real dialog.
class FileDialog
{
public:
    // Asks the user for one existing file, showing the files that match
    // filter (Qt's form, "Wave Files (*.wav)", several joined by ";;", the
    // first chosen at the start); defaultSuffix is added to a
    // typed name without one. The dialog opens in the folder of current when
    // that names an existing file or folder. Returns the file's full path, or
    // an empty text when the user cancels.
    static QString getOpenFileName(QWidget *parent, const QString &filter,
                                   const QString &defaultSuffix, const QString &current = {});

    // Tests: the next call returns fileName at once, without a dialog; an
    // empty name answers as the user who cancels. Answers queue up in order.
    static void setNextFileName(const QString &fileName);
    // Tests: forgets the answers not yet taken.
    static void clearNextFileNames();
    // How many dialogs were asked for (answered in advance or shown).
    static int requestCount();
    // The filter the last dialog was asked for with.
    static QString lastFilter();
    // The folder it opened in (empty: the dialog's own choice).
    static QString lastFolder();
};
