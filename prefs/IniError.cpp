#include "IniError.h"

#include <iterator>

namespace {

const char *const Messages[] = {
    "Problem with IniManager",
    "Internal Assertion failed: %s",
    "Cannot change active TKwIniSource component",
    "TKwIniPrefSource Component is not active",
    "No assigned TIniPrefSource",
    "Incorrect IniPrefSource property found",
    "TKwIniProperty method not overridden",
    "Cannot convert string to Boolean",
    "This kind of component not handled by this TKwIniComponent",
    "Requested Property not found by TKwIniSimpleProperty",
    "Property type not handled by TKwIniSimpleProperty",
    "No assigned TKwIniComponent",
    "No assigned TComponent",
};

constexpr int MessageCount = int(std::size(Messages));

} // namespace

QString IniMessageText(int number)
{
    Q_ASSERT(number >= 0 && number < MessageCount);
    if (number < 0 || number >= MessageCount)
        number = imProblem;
    return QString::fromLatin1(Messages[number]);
}

void IniAssert(bool condition, int number)
{
    if (!condition)
        throw EIniError(IniMessageText(number));
}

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
        if (arg != args.end())
            message += *arg++;
        from = at + 2;
    }
    message += QStringView(pattern).sliced(from);
    throw EIniError(message);
}
