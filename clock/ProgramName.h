#pragma once

#include <QCoreApplication>
#include <QString>

// The program's name as the user sees it: caption mode 0, the pop-up's title
// and the first application title.
inline QString programName()
{
    return QCoreApplication::translate("ProgramName", "Restiq Alarm");
}

// The settings file, in the user's configuration folder: the clock window
// reads and writes it, and start-up keeps a second program off it.
inline QString settingsFileName()
{
    return QStringLiteral("RestiqAlarm.INI");
}
