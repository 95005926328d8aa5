#pragma once

#include <QString>

// The program's name as the user sees it: caption mode 0, the pop-up's title
// and the first application title.
inline QString programName()
{
    return QStringLiteral("Restiq Alarm");
}
