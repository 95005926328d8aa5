/*
 * Turns message numbers into translated texts and failed conditions into EIniError exceptions. A
 * number is used directly as an index into the table, which the compile-time order check makes
 * valid. Both assert functions fetch their text through IniMessageText, and only after the
 * condition has failed.
 */
#include "IniError.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// Each message beside its number, in the order of the numbers.
struct NumberedMessage
{
    TIniMessage number;
    const char *text;
};

// The macro only marks a text for translation; the lookup happens in IniMessageText, so the
// context "EIniError" has to be the same in both places.
constexpr NumberedMessage Messages[] = {
    {imProblem, QT_TRANSLATE_NOOP("EIniError", "Problem with IniManager")},
    {imInternalAssertion, QT_TRANSLATE_NOOP("EIniError", "Internal Assertion failed: %s")},
    {imCannotChangeActive, QT_TRANSLATE_NOOP("EIniError", "Cannot change active TKwIniSource component")},
    {imNotActive, QT_TRANSLATE_NOOP("EIniError", "TKwIniPrefSource Component is not active")},
    {imNoPrefSource, QT_TRANSLATE_NOOP("EIniError", "No assigned TIniPrefSource")},
    {imIncorrectPrefSource, QT_TRANSLATE_NOOP("EIniError", "Incorrect IniPrefSource property found")},
    {imNotOverridden, QT_TRANSLATE_NOOP("EIniError", "TKwIniProperty method not overridden")},
    {imNotBoolean, QT_TRANSLATE_NOOP("EIniError", "Cannot convert string to Boolean")},
    {imComponentNotHandled,
     QT_TRANSLATE_NOOP("EIniError", "This kind of component not handled by this TKwIniComponent")},
    {imPropertyNotFound, QT_TRANSLATE_NOOP("EIniError", "Requested Property not found by TKwIniSimpleProperty")},
    {imPropertyTypeNotHandled, QT_TRANSLATE_NOOP("EIniError", "Property type not handled by TKwIniSimpleProperty")},
    {imNoIniComponent, QT_TRANSLATE_NOOP("EIniError", "No assigned TKwIniComponent")},
    {imNoComponent, QT_TRANSLATE_NOOP("EIniError", "No assigned TComponent")},
};

// Swapping the entries for imNotActive (3) and imNoPrefSource (4), for example, gives false at i =
// 3 and stops the build.
constexpr bool inNumberOrder()
{
    for (int i = 0; i < int(std::size(Messages)); ++i) {
        if (Messages[i].number != i)
            return false;
    }
    return true;
}
static_assert(inNumberOrder(), "the messages must stand in the order of their numbers");

constexpr int MessageCount = int(std::size(Messages));

} // namespace

QString IniMessageText(int number)
{
    Q_ASSERT(number >= 0 && number < MessageCount);
    // Where Q_ASSERT is compiled out, a number outside the table falls back to message 0 instead
    // of reading past the array.
    if (number < 0 || number >= MessageCount)
        number = imProblem;
    return QCoreApplication::translate("EIniError", Messages[number].text);
}

void IniAssert(bool condition, int number)
{
    if (!condition)
        throw EIniError(IniMessageText(number));
}

// The search runs over the pattern, not the growing message, so a "%s" inside an argument is kept
// as plain text. For "Internal Assertion failed: %s", at is 27 and from becomes 29, the pattern's
// length, so the tail added after the loop is empty.
void IniAssertFmt(bool condition, int number, std::initializer_list<QString> args)
{
    if (condition)
        return;
    const QString pattern = IniMessageText(number);
    QString message;
    auto arg = args.begin();
    qsizetype from = 0;
    for (qsizetype at = pattern.indexOf(QLatin1String("%s")); at >= 0;
         at = pattern.indexOf(QLatin1String("%s"), from)) {
        message += QStringView(pattern).sliced(from, at - from);
        // A placeholder without an argument becomes empty text; surplus arguments are ignored.
        if (arg != args.end())
            message += *arg++;
        from = at + 2;
    }
    message += QStringView(pattern).sliced(from);
    throw EIniError(message);
}
