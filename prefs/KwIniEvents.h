#pragma once

#include <functional>

class QObject;

// A plain notification from the framework: Sender is the object raising it.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// A question the framework asks before a load or save: isOK is true on entry,
// and the handler vetoes by setting it to false.
using TAuthoriseEvent = std::function<void(QObject *Sender, bool &isOK)>;
