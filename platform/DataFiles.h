#pragma once

#include <QString>
#include <QStringList>

// Files that ship with the program (the default picture "Alarm.bmp", the
// alarm sounds).
namespace DataFiles {

// The path of a data file that ships with the program, looked for beside the
// binary and in the installed data folder; empty when it is in neither.
QString locate(const QString &fileName);

// The folders the shipped files are looked for in, first to last: beside the
// binary, in the share folder of an installed tree moved as a whole, and in
// the installed data folder.
QStringList folders();

// A picture or sound name as an alarm stores it, made ready to open: a bare
// name that is not found in the current folder is looked up among the shipped
// data files; any other name is returned unchanged.
QString resolve(const QString &name);

// The alarm sounds that ship with the program, by the bare names alarms
// store them under: found wherever the program is installed or moved.
QStringList soundNames();

// The name to store for a file the user chose: the bare name where the file
// is the shipped file of that name, else the path as it is.
QString storedName(const QString &path);

} // namespace DataFiles
