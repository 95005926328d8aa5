#pragma once

#include "platform/Exception.h"

#include <QString>

#include <initializer_list>

// The preference framework's error. It carries one of the framework's
// numbered messages (IniMessageText), formatted where the message asks for it.
class EIniError : public Exception
{
public:
    using Exception::Exception;
};

// The numbers of the framework's messages, 0 to 12 in this order; their texts
// are in IniError.cpp.
enum TIniMessage : int {
    imProblem = 0,
    imInternalAssertion,
    imCannotChangeActive,
    imNotActive,
    imNoPrefSource,
    imIncorrectPrefSource,
    imNotOverridden,
    imNotBoolean,
    imComponentNotHandled,
    imPropertyNotFound,
    imPropertyTypeNotHandled,
    imNoIniComponent,
    imNoComponent,
};

// The text of message 0 to 12, unformatted.
QString IniMessageText(int number);

// Raises EIniError with message `number` when `condition` is false.
void IniAssert(bool condition, int number);

// Raises EIniError with message `number`, its "%s" placeholders filled with
// `args` in order, when `condition` is false.
void IniAssertFmt(bool condition, int number, std::initializer_list<QString> args);
