#pragma once

#include <QtGlobal>

// How long the user has not touched the keyboard or the mouse, as the
// desktop counts it.
class IdleTimeSource
{
public:
    virtual ~IdleTimeSource() = default;

    // Whether the desktop answers at all; where it does not, the option to
    // skip alarms while away has nothing to go by.
    virtual bool isAvailable() const = 0;
    // Milliseconds since the last input, or -1 when the desktop did not
    // answer this time.
    virtual qint64 idleMSecs() const = 0;
};
