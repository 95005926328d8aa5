/*
 * Moves single property values between a live object and the preference source. A simple property
 * looks up its QMetaProperty once, at construction, and is sorted into ordinal or string; Store
 * and Recall then carry it as a 32-bit integer or a text. A font property goes through its getter
 * and setter functions and spreads one font over several keys. Both kinds ask for the stored
 * object, the section and the form source anew in each cycle, so a change of these on the
 * component counts from the next cycle on.
 */
#include "KwIniProperty.h"

#include "IniError.h"
#include "KwIniFormSource.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QMetaEnum>

#include <cstring>
#include <limits>

// --- TKwIniProperty -------------------------------------------------------

TKwIniProperty::TKwIniProperty(TKwIniComponent *component)
    : m_iniComponent(component)
{
}

TKwIniProperty::~TKwIniProperty() = default;

void TKwIniProperty::setParentSection(bool parentSection)
{
    if (parentSection != m_parentSection)
        m_parentSection = parentSection;
}

QString TKwIniProperty::Section() const
{
    // m_section is kept while it is hidden, so turning ParentSection off brings the old text back.
    return m_parentSection && m_iniComponent ? QString() : m_section;
}

void TKwIniProperty::setSection(const QString &section)
{
    if (section == m_section)
        return;
    m_section = section;
    m_parentSection = section.isEmpty();
}

void TKwIniProperty::setIdentifier(const QString &identifier)
{
    if (identifier != m_identifier)
        m_identifier = identifier;
}

void TKwIniProperty::setStorePref(bool storePref)
{
    if (storePref != m_storePref)
        m_storePref = storePref;
}

void TKwIniProperty::setRecallPref(bool recallPref)
{
    if (recallPref != m_recallPref)
        m_recallPref = recallPref;
}

QString TKwIniProperty::EffectiveSection() const
{
    if (m_parentSection)
        return m_iniComponent ? m_iniComponent->IniSection() : QString();
    return m_section;
}

TKwIniFormSource &TKwIniProperty::formSource() const
{
    // A missing component and a component without a form source end in the same message.
    TKwIniFormSource *source = m_iniComponent ? m_iniComponent->IniSource() : nullptr;
    IniAssert(source != nullptr, imNoPrefSource);
    return *source;
}

// --- TKwIniSimpleProperty -------------------------------------------------

namespace {

QMetaProperty findProperty(const QMetaObject *handledClass, const QString &name)
{
    for (const QMetaObject *cls = handledClass; cls; cls = cls->superClass()) {
        // Each pass covers only the properties the class declares itself, so one redeclared in a
        // derived class is found before its ancestor's. A null class skips the loop and gives the
        // invalid property.
        for (int i = cls->propertyOffset(); i < cls->propertyCount(); ++i) {
            const QMetaProperty property = cls->property(i);
            if (QString::compare(QString::fromUtf8(property.name()), name, Qt::CaseInsensitive) == 0)
                return property;
        }
    }
    return {};
}

// Integers wider than 32 bits are not taken: an ordinal travels as a 32-bit
// integer, and such a property would lose its upper half unseen.
TKwIniProperty::TValueKind kindOf(const QMetaProperty &property)
{
    // Enumerations and flags have type ids of their own, which the switch below would refuse, so
    // they are judged by size first.
    if (property.isEnumType())
        return property.metaType().sizeOf() <= 4 ? TKwIniProperty::vkOrdinal : TKwIniProperty::vkNone;
    switch (property.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
        return TKwIniProperty::vkOrdinal;
    case QMetaType::Long:
    case QMetaType::ULong:
        // The width of long depends on the platform: 4 bytes on Windows, 8 on 64-bit Linux. The
        // same property can be taken on one and refused on the other.
        return sizeof(long) <= 4 ? TKwIniProperty::vkOrdinal : TKwIniProperty::vkNone;
    case QMetaType::QString:
        return TKwIniProperty::vkString;
    default:
        return TKwIniProperty::vkNone;
    }
}

// Decides how ordinalValue widens a narrow value: the byte 0xC8 becomes 200 when unsigned and -56
// when signed.
bool isUnsigned(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:  // a character code is never negative
    case QMetaType::QChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return type.flags().testFlag(QMetaType::IsUnsignedEnumeration);
    }
}

template <typename Signed, typename Unsigned>
qint32 widen(const void *data, bool unsignedType)
{
    // An unsigned 32-bit value above 2147483647 keeps its bits and travels as a negative number:
    // 4294967295 is stored as -1, and setOrdinalValue turns -1 back into the same bits.
    if (unsignedType) {
        Unsigned value;
        std::memcpy(&value, data, sizeof value);
        return static_cast<qint32>(static_cast<quint32>(value));
    }
    Signed value;
    std::memcpy(&value, data, sizeof value);
    return static_cast<qint32>(value);
}

// An enumeration's nearest member, or flags reduced to their defined members.
qint32 intoMembers(const QMetaEnum &enumerator, qint32 value)
{
    // Without a member list there is nothing to compare with, so the value passes unchanged.
    if (!enumerator.isValid() || enumerator.keyCount() == 0)
        return value;
    if (enumerator.isFlag()) {
        quint32 defined = 0;
        for (int i = 0; i < enumerator.keyCount(); ++i)
            defined |= static_cast<quint32>(enumerator.value(i));
        // With members 1, 2 and 4 the mask is 7, so a stored 13 (binary 1101) becomes 5.
        return static_cast<qint32>(static_cast<quint32>(value) & defined);
    }
    qint32 nearest = enumerator.value(0);
    qint64 distance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const qint32 member = enumerator.value(i);
        // Taken in 64 bits, since the distance between two 32-bit values can overflow 32 bits.
        const qint64 d = qAbs(qint64(member) - qint64(value));
        // A tie goes to the smaller member whatever the order of declaration: with members 4 and
        // 2, a stored 3 gives 2.
        if (d < distance || (d == distance && member < nearest)) {
            nearest = member;
            distance = d;
        }
    }
    return nearest;
}

} // namespace

TKwIniSimpleProperty::TKwIniSimpleProperty(TKwIniComponent *component, const QString &name)
    : TKwIniProperty(component)
{
    m_propertyName = name;
    m_identifier = name;
    // Only the class is needed here, not the stored object. A null component gives a null class
    // and so ends in the property-not-found message.
    m_propInfo = findProperty(component ? component->HandledClass() : nullptr, name);
    IniAssert(m_propInfo.isValid(), imPropertyNotFound);
    m_valueKind = kindOf(m_propInfo);
    IniAssert(m_valueKind != vkNone, imPropertyTypeNotHandled);
}

QObject *TKwIniSimpleProperty::storedObject() const
{
    IniAssert(IniComponent() != nullptr, imNoIniComponent);
    QObject *stored = IniComponent()->StoredComponent();
    IniAssert(stored != nullptr, imNoComponent);
    return stored;
}

qint32 TKwIniSimpleProperty::ordinalValue(const QObject *object) const
{
    const QVariant value = m_propInfo.read(object);
    const QMetaType type = m_propInfo.metaType();
    // The raw bytes are read below as the property's own type, so a variant of another type, such
    // as the invalid one from a failed read, counts as 0.
    const void *data = value.metaType() == type ? value.constData() : nullptr;
    if (!data)
        return 0;
    const bool unsignedType = isUnsigned(type);
    // kindOf let through nothing wider than 4 bytes, so the default case stands for 32-bit types.
    switch (type.sizeOf()) {
    case 1: return widen<qint8, quint8>(data, unsignedType);
    case 2: return widen<qint16, quint16>(data, unsignedType);
    default: return widen<qint32, quint32>(data, unsignedType);
    }
}

void TKwIniSimpleProperty::setOrdinalValue(QObject *object, qint32 value) const
{
    const QMetaType type = m_propInfo.metaType();
    // Handled before the narrowing, where 256 would lose its only set bit and turn into false.
    if (type.id() == QMetaType::Bool) {
        m_propInfo.write(object, QVariant(value != 0));
        return;
    }
    // Must come before the narrowing: for a one-byte enumeration with members 0 to 3, a stored 256
    // becomes 3 here, but cut to a byte first it would be 0.
    if (m_propInfo.isEnumType())
        value = intoMembers(m_propInfo.enumerator(), value);

    // Narrowed to the property's own width and handed over as its own type.
    const auto bits = static_cast<quint32>(value);
    // Separate narrowed copies, rather than the first bytes of bits, keep this independent of byte
    // order. A 16-bit property given 70000 receives 4464.
    const auto byte = static_cast<quint8>(bits);
    const auto half = static_cast<quint16>(bits);
    const void *data = &bits;
    if (type.sizeOf() == 1)
        data = &byte;
    else if (type.sizeOf() == 2)
        data = &half;
    m_propInfo.write(object, QVariant(type, data));
}

QString TKwIniSimpleProperty::valueText() const
{
    QObject *object = storedObject();
    if (m_valueKind == vkOrdinal)
        return QString::number(ordinalValue(object));
    return m_propInfo.read(object).toString();
}

void TKwIniSimpleProperty::setValueText(const QString &text)
{
    QObject *object = storedObject();
    if (m_valueKind == vkOrdinal) {
        bool ok = false;
        // Fails for empty text and for numbers outside the signed 32-bit range. A large unsigned
        // value is therefore entered as valueText shows it, 4294967295 as -1.
        const int value = text.toInt(&ok, 10);
        if (!ok)
            throw EConvertError(
                QCoreApplication::translate("TKwIniSimpleProperty", "'%1' is not a valid integer value").arg(text));
        setOrdinalValue(object, value);
    } else {
        m_propInfo.write(object, text);
    }
}

QStringList TKwIniSimpleProperty::StoredKeys() const
{
    // Follows the same flag as Store, so a property that is not stored claims no key.
    return StorePref() ? QStringList{Identifier()} : QStringList();
}

void TKwIniSimpleProperty::Store()
{
    // Tested first, so a property switched off needs neither a stored object nor a form source.
    if (!StorePref())
        return;
    QObject *object = storedObject();
    if (m_valueKind == vkOrdinal)
        formSource().WriteInteger(EffectiveSection(), Identifier(), ordinalValue(object));
    else
        formSource().WriteString(EffectiveSection(), Identifier(), m_propInfo.read(object).toString());
}

void TKwIniSimpleProperty::Recall()
{
    if (!RecallPref())
        return;
    QObject *object = storedObject();
    // The value is set even when it is unchanged, so the property's setter
    // always runs.
    if (m_valueKind == vkOrdinal) {
        // The current value is the fallback, so a key missing from the source leaves the property
        // as it is.
        setOrdinalValue(object, formSource().ReadInteger(EffectiveSection(), Identifier(), ordinalValue(object)));
    } else {
        const QString current = m_propInfo.read(object).toString();
        m_propInfo.write(object, formSource().ReadString(EffectiveSection(), Identifier(), current));
    }
}

// --- TKwIniFontProperty ---------------------------------------------------

namespace {

struct FontKeys
{
    const char *writeSuffix;
    const char *readSuffix;
    bool (QFont::*get)() const;
    void (QFont::*set)(bool);
};

// Store, StoredKeys and Recall all walk this table, so a row added here reaches the three of them
// together.
const FontKeys Styles[] = {
    {".Bold", ".Bold", &QFont::bold, &QFont::setBold},
    {".Italic", ".Italic", &QFont::italic, &QFont::setItalic},
    {".Underline", ".Underline", &QFont::underline, &QFont::setUnderline},
    {".StrikeOut", ".Strikeout", &QFont::strikeOut, &QFont::setStrikeOut},
};

// QFont::pointSize() is -1 for a font sized in pixels. At 96 dots per inch, a 16-pixel font gives
// 12 points.
int pointsOf(const QFont &font)
{
    // A font sized in pixels has no point size of its own; the size it is
    // drawn at stands in.
    return font.pointSize() > 0 ? font.pointSize() : qRound(QFontInfo(font).pointSizeF());
}

} // namespace

TKwIniFontProperty::TKwIniFontProperty(TKwIniComponent *component, const QString &name, TFontGetter getFont,
                                       TFontSetter setFont)
    : TKwIniProperty(component), m_getFont(std::move(getFont)), m_setFont(std::move(setFont))
{
    // Unlike a simple property's, this name is not looked up in the class; the font is reached
    // only through the two functions.
    m_propertyName = name;
    m_identifier = name;
    m_valueKind = vkFont;
}

// A font property runs inside its stored component's cycle, which has checked
// for a stored component already; the checks here only keep a direct call
// from reaching a font that is not there.
QObject *TKwIniFontProperty::storedObject() const
{
    IniAssert(IniComponent() != nullptr, imNoIniComponent);
    QObject *stored = IniComponent()->StoredComponent();
    IniAssert(stored != nullptr, imNoComponent);
    return stored;
}

void TKwIniFontProperty::Store()
{
    QObject *object = storedObject();
    const QString section = EffectiveSection();
    const QFont font = m_getFont(object);
    // Fetched before the first write, so a missing form source raises before any key has been
    // written.
    TKwIniFormSource &source = formSource();
    if (m_storeFont)
        source.WriteString(section, Identifier() + QStringLiteral(".Name"), font.family());
    if (m_storeSize)
        source.WriteInteger(section, Identifier() + QStringLiteral(".Size"), pointsOf(font));
    if (m_storeStyle) {
        for (const FontKeys &style : Styles)
            source.WriteBool(section, Identifier() + QLatin1String(style.writeSuffix), (font.*style.get)());
    }
}

QStringList TKwIniFontProperty::StoredKeys() const
{
    // Must keep the conditions and key names of Store: a key added there belongs here too.
    QStringList keys;
    if (m_storeFont)
        keys << Identifier() + QStringLiteral(".Name");
    if (m_storeSize)
        keys << Identifier() + QStringLiteral(".Size");
    if (m_storeStyle) {
        for (const FontKeys &style : Styles)
            keys << Identifier() + QLatin1String(style.writeSuffix);
    }
    return keys;
}

void TKwIniFontProperty::Recall()
{
    // With nothing to recall the setter is not called at all.
    if (!m_recallFont && !m_recallSize && !m_recallStyle)
        return;
    QObject *object = storedObject();
    const QString section = EffectiveSection();
    // The changes gather in this copy, and each part not recalled keeps the value it has here.
    QFont font = m_getFont(object);
    TKwIniFormSource &source = formSource();
    if (m_recallFont)
        font.setFamily(source.ReadString(section, Identifier() + QStringLiteral(".Name"), font.family()));
    if (m_recallSize) {
        // A size too small to read or too big for any window (only a
        // hand-edited file holds one) would leave the window unusable, with
        // no way to undo it from inside the program: the font keeps its own.
        // The font's own size is worked out only when the file holds none
        // that can be read: working it out loads the font, which a window
        // not shown yet need not have loaded.
        constexpr int NoSize = std::numeric_limits<int>::min();
        int points = source.ReadInteger(section, Identifier() + QStringLiteral(".Size"), NoSize);
        if (points == NoSize)
            points = pointsOf(font);
        // The range also holds for the fallback size: an 80-point font with no stored size is left
        // alone. Within the range, a font sized in pixels becomes one sized in points.
        if (points >= MinimumPointSize && points <= MaximumPointSize)
            font.setPointSize(points);
    }
    if (m_recallStyle) {
        for (const FontKeys &style : Styles)
            (font.*style.set)(source.ReadBool(section, Identifier() + QLatin1String(style.readSuffix), (font.*style.get)()));
    }
    // Handed over once, after the last read, so an error raised by a read leaves the object's font
    // untouched.
    m_setFont(object, font);
}
