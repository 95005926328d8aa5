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

// The numbers of the framework's messages.
enum TIniMessage : int {
    imProblem = 0,                  // "Problem with IniManager"
    imInternalAssertion = 1,        // "Internal Assertion failed: %s"
    imCannotChangeActive = 2,       // "Cannot change active TKwIniSource component"
    imNotActive = 3,                // "TKwIniPrefSource Component is not active"
    imNoPrefSource = 4,             // "No assigned TIniPrefSource"
    imIncorrectPrefSource = 5,      // "Incorrect IniPrefSource property found"
    imNotOverridden = 6,            // "TKwIniProperty method not overridden"
    imNotBoolean = 7,               // "Cannot convert string to Boolean"
    imComponentNotHandled = 8,      // "This kind of component not handled by this TKwIniComponent"
    imPropertyNotFound = 9,         // "Requested Property not found by TKwIniSimpleProperty"
    imPropertyTypeNotHandled = 10,  // "Property type not handled by TKwIniSimpleProperty"
    imNoIniComponent = 11,          // "No assigned TKwIniComponent"
    imNoComponent = 12,             // "No assigned TComponent"
};

// The text of message 0 to 12, unformatted.
QString IniMessageText(int number);

// Raises EIniError with message `number` when `condition` is false.
void IniAssert(bool condition, int number);

// Raises EIniError with message `number`, its "%s" placeholders filled with
// `args` in order, when `condition` is false.
void IniAssertFmt(bool condition, int number, std::initializer_list<QString> args);
