#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace FileNames {

// A name with no folder in it ("RestiqAlarm.INI", "Alarm.bmp"): the program
// looks for such a file in a place of its own choosing (the configuration
// folder, the shipped data files) rather than in the current folder alone.
inline bool isBareName(const QString &name)
{
    return !name.isEmpty() && QFileInfo(name).fileName() == name && !QDir::isAbsolutePath(name);
}

} // namespace FileNames
