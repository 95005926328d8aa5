#pragma once

#include <QObject>

// Something on the desktop that asks the alarms to wait: a window shown full
// screen, notifications the user silenced, a locked screen. The engine asks
// it when a firing waits to open; a source that learns of changes by itself
// says so through holdingChanged, and one that has to look may do so only
// when asked.
class HoldSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isHolding() const = 0;

Q_SIGNALS:
    // isHolding() may answer differently now.
    void holdingChanged();
};
