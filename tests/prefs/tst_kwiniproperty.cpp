/*
 * Checks how a single property of an object becomes INI keys and how those keys become a value
 * again, for simple properties and for fonts. TKinds and TMoreKinds publish the properties, and
 * Fixture joins an object of theirs to a store, a form source and a recording preference source.
 * The tests call SaveComponent() and LoadComponent() on the store directly, without a whole cycle,
 * so the log holds just the reads and writes of the properties. Text put straight into the source
 * stands for an edited file and is not logged.
 */
#include "Gadget.h"

#include "prefs/IniError.h"
#include "prefs/KwIniProperty.h"

#include <QFont>
#include <QTest>

namespace {

// One published property of every kind a stored property meets.
class TKinds : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Int MEMBER m_int)
    Q_PROPERTY(uint UInt MEMBER m_uint)
    Q_PROPERTY(qint16 Short MEMBER m_short)
    Q_PROPERTY(quint8 Byte MEMBER m_byte)
    Q_PROPERTY(char Letter MEMBER m_letter)
    Q_PROPERTY(QChar Wide MEMBER m_wide)
    Q_PROPERTY(bool Flag MEMBER m_flag)
    Q_PROPERTY(TShape Shape MEMBER m_shape)
    Q_PROPERTY(TSparse Sparse MEMBER m_sparse)
    Q_PROPERTY(TOptions Options READ Options WRITE setOptions)
    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(double Ratio MEMBER m_ratio)
    Q_PROPERTY(qint64 Huge MEMBER m_huge)
    Q_PROPERTY(QStringList Names MEMBER m_names)
    Q_PROPERTY(QFont Font MEMBER m_font)
    // Two names that differ only in letter case: the class's own comes first.
    Q_PROPERTY(int value MEMBER m_lower)

public:
    // The values run from 0 to 2 without a gap, so an out-of-range number is brought back to the
    // nearer end.
    enum TShape { shSquare, shCircle, shTriangle };
    Q_ENUM(TShape)
    enum TSparse { spLow = -10, spMiddle = 0, spHigh = 10 };
    // The gaps between -10, 0 and 10 let a test store a number that lies between two members.
    Q_ENUM(TSparse)
    enum TOption { opOne = 1, opTwo = 2, opEight = 8 };
    // No member uses the bit of value 4, so a recall that fails to mask unknown bits shows up: all
    // members together make 11, not 15.
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    TOptions Options() const { return m_options; }
    void setOptions(TOptions options) { m_options = options; }

    int m_int = 0;
    uint m_uint = 0;
    qint16 m_short = 0;
    quint8 m_byte = 0;
    char m_letter = 0;
    QChar m_wide;
    bool m_flag = false;
    TShape m_shape = shSquare;
    TSparse m_sparse = spMiddle;
    TOptions m_options;
    QString m_name;
    double m_ratio = 0;
    qint64 m_huge = 0;
    QStringList m_names;
    QFont m_font;
    // Stands behind "value" in lower case. The derived class publishes "Value" over a different
    // member, which makes the choice between them visible.
    int m_lower = 0;
};

// Repeats an inherited name in another letter case, so a lookup that ignores case has two
// candidates.
class TMoreKinds : public TKinds
{
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER m_upper)

public:
    int m_upper = 0;
};

// Handles TMoreKinds, the most derived class. Lookups start there and go on to TKinds, so the
// properties of both can be added by name.
class TKindsStore : public TKwIniComponent
{
    Q_OBJECT

public:
    explicit TKindsStore(QObject *stored)
    {
        setHandledClass(&TMoreKinds::staticMetaObject);
        setStoredComponent(stored);
        setIniSection(QStringLiteral("K"));
    }
};

// A stored component, its form source and a recording preference source.
struct Fixture
{
    // Each member depends on ones declared before it: the source on the log, the store on `kinds`.
    // Destruction runs the other way, so the store goes first, while the object and the form
    // source it refers to still exist.
    Fixture()
        : source(log), store(&kinds)
    {
        formSource.setPrefSource(&source);
        // There is no common owner for AutoLink to search, so the link is made by hand.
        store.setIniSource(&formSource);
    }

    QStringList log;
    RecordingPrefSource source;
    TKwIniFormSource formSource;
    TMoreKinds kinds;
    TKindsStore store;
};

} // namespace

class tst_KwIniProperty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void lookupIgnoresCaseClassFirst();
    void missingProperty();
    void storeAndRecall_data();
    void storeAndRecall();
    void recallAlwaysSets();
    void stringRecall();
    void flagsSkipStoreAndRecall();
    void sections();
    void identifierChangesOnlyTheKey();
    void valueText();

    void fontStoresSixKeys();
    void fontRecall();
    void fontSizeRange_data();
    void fontSizeRange();
    void fontFlags();
};

// Ten types count as ordinals, from int to flags, and travel as integers. A 64-bit integer is
// refused along with doubles and lists. QFont is refused here too, as fonts are added through
// AddFontProperty().
void tst_KwIniProperty::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");  // -1: message 10

    const int ordinal = TKwIniProperty::vkOrdinal;
    for (const char *name : {"Int", "UInt", "Short", "Byte", "Letter", "Wide", "Flag", "Shape", "Sparse", "Options"})
        QTest::newRow(name) << QString::fromLatin1(name) << ordinal;
    QTest::newRow("Name") << QStringLiteral("Name") << int(TKwIniProperty::vkString);
    for (const char *name : {"Ratio", "Huge", "Names", "Font"})
        QTest::newRow(name) << QString::fromLatin1(name) << -1;
}

void tst_KwIniProperty::kinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);

    Fixture f;
    try {
        TKwIniSimpleProperty *property = f.store.AddSimpleProperty(name, true, true);
        QCOMPARE(int(property->ValueKind()), kind);
        QCOMPARE(property->PropertyName(), name);
        QCOMPARE(property->Identifier(), name);
    } catch (const EIniError &error) {
        // A type that should be accepted but raises fails on this line, because its expected kind
        // is not -1.
        QCOMPARE(kind, -1);
        QCOMPARE(error.Message(), QStringLiteral("Property type not handled by TKwIniSimpleProperty"));
    }
}

// "VALUE" matches both Value of TMoreKinds and value of TKinds, and the derived class must win.
// The identifier keeps the spelling it was asked for, while the property information gives the
// declared name.
void tst_KwIniProperty::lookupIgnoresCaseClassFirst()
{
    Fixture f;
    TKwIniSimpleProperty *upper = f.store.AddSimpleProperty(QStringLiteral("VALUE"), true, true);
    QCOMPARE(upper->PropInfo().enclosingMetaObject(), &TMoreKinds::staticMetaObject);
    QCOMPARE(upper->Identifier(), QStringLiteral("VALUE"));
    // An ancestor's property is found too.
    TKwIniSimpleProperty *shape = f.store.AddSimpleProperty(QStringLiteral("shape"), true, true);
    QCOMPARE(QLatin1String(shape->PropInfo().name()), QLatin1String("Shape"));
}

void tst_KwIniProperty::missingProperty()
{
    Fixture f;
    try {
        f.store.AddSimpleProperty(QStringLiteral("Colour"), true, true);
        QFAIL("an unpublished property was found");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Requested Property not found by TKwIniSimpleProperty"));
    }
    // The error must leave no half-made entry behind, since later saves and loads would run over
    // it.
    QVERIFY(f.store.Properties().isEmpty());
}

// Each row makes two trips. `value` is saved and must appear as `written`; then `stored` is put in
// its place and must load as `recalled`. The second text is unrelated to the first, so a load that
// did nothing would be noticed.
void tst_KwIniProperty::storeAndRecall_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored");  // what the file holds next
    QTest::addColumn<QVariant>("recalled");

    QTest::newRow("int") << "Int" << QVariant(-7) << "-7" << "123" << QVariant(123);
    // 4294967295 has all 32 bits set, which reads as -1 in a signed integer. Going back, -2
    // becomes 2^32 - 2, or 4294967294.
    QTest::newRow("unsigned travels in 32 bits") << "UInt" << QVariant(4294967295u) << "-1" << "-2"
                                                 << QVariant(4294967294u);
    // The low 16 bits are kept: 70000 - 65536 = 4464.
    QTest::newRow("short narrows") << "Short" << QVariant::fromValue<qint16>(-5) << "-5" << "70000"
                                   << QVariant::fromValue<qint16>(4464);
    // The low 8 bits of -1 are all ones, which gives 255.
    QTest::newRow("byte narrows") << "Byte" << QVariant::fromValue<quint8>(200) << "200" << "-1"
                                  << QVariant::fromValue<quint8>(255);
    QTest::newRow("character code") << "Letter" << QVariant::fromValue<char>('A') << "65" << "97"
                                    << QVariant::fromValue<char>('a');
    // A character is stored as its code in decimal: 0xE9 is 233 and 0x20AC is 8364.
    QTest::newRow("wide character code") << "Wide" << QVariant(QChar(0xE9)) << "233" << "8364"
                                         << QVariant(QChar(0x20AC));
    QTest::newRow("boolean true") << "Flag" << QVariant(true) << "1" << "0" << QVariant(false);
    // Any number other than 0 recalls as true, as 7 and -1 show.
    QTest::newRow("boolean beyond 1") << "Flag" << QVariant(false) << "0" << "7" << QVariant(true);
    QTest::newRow("boolean below 0") << "Flag" << QVariant(false) << "0" << "-1" << QVariant(true);
    QTest::newRow("enumeration") << "Shape" << QVariant::fromValue(TKinds::shCircle) << "1" << "2"
                                 << QVariant::fromValue(TKinds::shTriangle);
    QTest::newRow("enumeration above its members") << "Shape" << QVariant::fromValue(TKinds::shCircle) << "1" << "7"
                                                   << QVariant::fromValue(TKinds::shTriangle);
    QTest::newRow("enumeration below its members") << "Shape" << QVariant::fromValue(TKinds::shCircle) << "1" << "-3"
                                                   << QVariant::fromValue(TKinds::shSquare);
    // 6 lies 4 away from spHigh and 6 away from spMiddle, so the nearer spHigh is taken.
    QTest::newRow("sparse enumeration, nearest member") << "Sparse" << QVariant::fromValue(TKinds::spLow) << "-10"
                                                        << "6" << QVariant::fromValue(TKinds::spHigh);
    // The members are added up into one number: 1 + 8 = 9.
    QTest::newRow("flags") << "Options" << QVariant::fromValue(TKinds::TOptions(TKinds::opOne | TKinds::opEight))
                           << "9" << "2" << QVariant::fromValue(TKinds::TOptions(TKinds::opTwo));
    // -1 has every bit set, and what remains is 1, 2 and 8, the bits that belong to members.
    QTest::newRow("flags keep their members") << "Options" << QVariant::fromValue(TKinds::TOptions())
                                              << "0" << "-1"
                                              << QVariant::fromValue(TKinds::TOptions(TKinds::opOne | TKinds::opTwo
                                                                                       | TKinds::opEight));
    QTest::newRow("string") << "Name" << QVariant(QStringLiteral("Time to stretch")) << "Time to stretch"
                            << "x y" << QVariant(QStringLiteral("x y"));
}

void tst_KwIniProperty::storeAndRecall()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    QFETCH(QString, stored);
    QFETCH(QVariant, recalled);

    Fixture f;
    TKwIniSimpleProperty *property = f.store.AddSimpleProperty(name, true, true);
    // setProperty() returns false when the object does not declare the property, so a misspelt row
    // fails here and not later as a wrong value.
    QVERIFY(f.kinds.setProperty(qPrintable(name), value));

    f.store.SaveComponent();
    QCOMPARE(f.source.text(QStringLiteral("K"), name), written);
    // Booleans, enumerations and flags are ordinals too and go through WriteInteger; WriteBool is
    // not used for a simple property.
    const char *op = property->ValueKind() == TKwIniProperty::vkOrdinal ? "Integer" : "String";
    QCOMPARE(f.log, QStringList(QStringLiteral("Write%1 K/%2=%3").arg(QLatin1String(op), name, written)));

    f.source.put(QStringLiteral("K"), name, stored);
    f.store.LoadComponent();
    QCOMPARE(f.kinds.property(qPrintable(name)), recalled);
}

void tst_KwIniProperty::recallAlwaysSets()
{
    QStringList log;
    RecordingPrefSource source(log);
    TKwIniFormSource formSource;
    formSource.setPrefSource(&source);
    TGadget gadget;
    TGadgetStore store(nullptr, {}, &gadget);
    store.setIniSource(&formSource);
    store.AddSimpleProperty(QStringLiteral("Number"), true, true);

    // A missing key gives the current value, which is set all the same.
    const int before = gadget.numberSets;
    store.LoadComponent();
    // Comparing with the count taken before the load leaves out earlier setter calls. The object
    // must expect its setter to run on each recall, even when the value does not change.
    QCOMPARE(gadget.numberSets, before + 1);
}

// A missing key and an empty value are different things: the first keeps the current text, the
// second clears it.
void tst_KwIniProperty::stringRecall()
{
    Fixture f;
    f.store.AddSimpleProperty(QStringLiteral("Name"), true, true);
    f.kinds.m_name = QStringLiteral("kept");
    f.store.LoadComponent();
    QCOMPARE(f.kinds.m_name, QStringLiteral("kept"));
    f.source.put(QStringLiteral("K"), QStringLiteral("Name"), QString());
    f.store.LoadComponent();
    QCOMPARE(f.kinds.m_name, QString());
}

void tst_KwIniProperty::flagsSkipStoreAndRecall()
{
    Fixture f;
    // Stored off, recalled on; the second half of the test swaps the two. A flag that is off means
    // no call to the preference source at all, not a call whose result is dropped.
    TKwIniSimpleProperty *left = f.store.AddSimpleProperty(QStringLiteral("Int"), false, true);
    f.kinds.m_int = 4;
    f.store.SaveComponent();
    QVERIFY(f.log.isEmpty());
    f.store.LoadComponent();
    QCOMPARE(f.log, QStringList(QStringLiteral("ReadInteger K/Int")));

    left->setStorePref(true);
    left->setRecallPref(false);
    f.log.clear();
    f.store.LoadComponent();
    QVERIFY(f.log.isEmpty());
    f.store.SaveComponent();
    QCOMPARE(f.log, QStringList(QStringLiteral("WriteInteger K/Int=4")));
}

void tst_KwIniProperty::sections()
{
    Fixture f;
    f.store.setIniSection(QStringLiteral("Clock"));
    TKwIniSimpleProperty *property = f.store.AddSimpleProperty(QStringLiteral("Int"), true, true);
    // Saves once and returns the first log entry. value(0) gives an empty string when nothing was
    // logged, so a missing write fails the comparison and does not read past the end.
    const auto keyWritten = [&] {
        f.log.clear();
        f.store.SaveComponent();
        return f.log.value(0);
    };

    QVERIFY(property->ParentSection());
    QCOMPARE(property->Section(), QString());
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger Clock/Int=0"));

    // Naming a section also turns ParentSection off, so the key moves from the store's section to
    // the property's own.
    property->setSection(QStringLiteral("X"));
    QVERIFY(!property->ParentSection());
    QCOMPARE(property->Section(), QStringLiteral("X"));
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger X/Int=0"));

    // Section() now reads as empty, but "X" is remembered: turning ParentSection off again two
    // steps later brings it back.
    property->setParentSection(true);
    QCOMPARE(property->Section(), QString());
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger Clock/Int=0"));
    property->setParentSection(false);
    QCOMPARE(property->Section(), QStringLiteral("X"));
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger X/Int=0"));

    // An empty name cannot serve as a section of its own here; it switches the property back to
    // the store's section.
    property->setSection(QString());
    QVERIFY(property->ParentSection());
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger Clock/Int=0"));

    // An empty section of the stored component is an empty section name.
    f.store.setIniSection(QString());
    QCOMPARE(keyWritten(), QStringLiteral("WriteInteger /Int=0"));
}

void tst_KwIniProperty::identifierChangesOnlyTheKey()
{
    Fixture f;
    TKwIniSimpleProperty *property = f.store.AddSimpleProperty(QStringLiteral("Int"), true, true);
    // The key changes to "Counter", yet the value still comes from the property "Int".
    property->setIdentifier(QStringLiteral("Counter"));
    f.kinds.m_int = 3;
    f.store.SaveComponent();
    QCOMPARE(f.log, QStringList(QStringLiteral("WriteInteger K/Counter=3")));
    QCOMPARE(property->PropertyName(), QStringLiteral("Int"));

    // The published sub-properties are reachable by name, as a design sets them.
    const QMetaObject &meta = TKwIniSimpleProperty::staticMetaObject;
    // writeOnGadget() is used because the property object is reached through its meta-object as a
    // gadget, not as a QObject.
    QVERIFY(meta.property(meta.indexOfProperty("RecallPref")).writeOnGadget(property, false));
    QVERIFY(!property->RecallPref());
}

void tst_KwIniProperty::valueText()
{
    Fixture f;
    TKwIniSimpleProperty *shape = f.store.AddSimpleProperty(QStringLiteral("Shape"), true, true);
    TKwIniSimpleProperty *name = f.store.AddSimpleProperty(QStringLiteral("Name"), true, true);
    f.kinds.m_shape = TKinds::shTriangle;
    f.kinds.m_name = QStringLiteral("n");
    // The text of an enumeration is its number, not the name of the member.
    QCOMPARE(shape->valueText(), QStringLiteral("2"));
    QCOMPARE(name->valueText(), QStringLiteral("n"));

    shape->setValueText(QStringLiteral("1"));
    QCOMPARE(f.kinds.m_shape, TKinds::shCircle);
    name->setValueText(QStringLiteral("12x"));
    QCOMPARE(f.kinds.m_name, QStringLiteral("12x"));
    // The same "12x" that a string property has just accepted is refused by an ordinal one, and
    // the message quotes the text.
    try {
        shape->setValueText(QStringLiteral("12x"));
        QFAIL("a text that is no integer was taken");
    } catch (const EConvertError &error) {
        QCOMPARE(error.Message(), QStringLiteral("'12x' is not a valid integer value"));
    }
}

namespace {

// Adds a font property whose starting font has bold and underline on, italic and strike-out off.
// Each style key then has a known value, and both 0 and 1 occur among them.
struct FontFixture : Fixture
{
    FontFixture()
    {
        // The font is reached through two functions, one reading and one writing, because QFont is
        // not a type that a simple property takes. The casts are unchecked and hold because the
        // store's component is a TKinds.
        font = store.AddFontProperty(
            QStringLiteral("Font"), [](QObject *c) { return static_cast<TKinds *>(c)->m_font; },
            [](QObject *c, const QFont &f) { static_cast<TKinds *>(c)->m_font = f; });
        store.setIniSection(QStringLiteral("F"));
        QFont start(QStringLiteral("Arial"), 10);
        start.setBold(true);
        start.setUnderline(true);
        kinds.m_font = start;
    }

    TKwIniFontProperty *font;
};

} // namespace

// The family is written as a string, the size as an integer and the four styles as booleans, in
// this order.
void tst_KwIniProperty::fontStoresSixKeys()
{
    FontFixture f;
    QCOMPARE(f.font->ValueKind(), TKwIniProperty::vkFont);
    f.store.SaveComponent();
    QCOMPARE(f.log, QStringList({"WriteString F/Font.Name=Arial", "WriteInteger F/Font.Size=10",
                                 "WriteBool F/Font.Bold=1", "WriteBool F/Font.Italic=0",
                                 "WriteBool F/Font.Underline=1", "WriteBool F/Font.StrikeOut=0"}));
}

// Italic and Underline get no key, so they must come back as they were. The load asks for
// "Font.Strikeout" although the key was put as "Font.StrikeOut", so the source has to match keys
// without regard to letter case.
void tst_KwIniProperty::fontRecall()
{
    FontFixture f;
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Name"), QStringLiteral("Arial Black"));
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Size"), QStringLiteral("14"));
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Bold"), QStringLiteral("0"));
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.StrikeOut"), QStringLiteral("1"));

    f.store.LoadComponent();
    QCOMPARE(f.log, QStringList({"ReadString F/Font.Name", "ReadInteger F/Font.Size", "ReadBool F/Font.Bold",
                                 "ReadBool F/Font.Italic", "ReadBool F/Font.Underline", "ReadBool F/Font.Strikeout"}));
    const QFont &font = f.kinds.m_font;
    QCOMPARE(font.family(), QStringLiteral("Arial Black"));
    QCOMPARE(font.pointSize(), 14);
    // Bold cleared, underline left as it was, strike-out set.
    QVERIFY(!font.bold());
    QVERIFY(!font.italic());
    QVERIFY(font.underline());
    QVERIFY(font.strikeOut());

    // A size that cannot be drawn leaves the size alone.
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Size"), QStringLiteral("0"));
    // The second load meets a size of 0 and must keep 14, the size recalled by the first load, not
    // the 10 the fixture started with.
    f.store.LoadComponent();
    QCOMPARE(f.kinds.m_font.pointSize(), 14);
}

// Sizes from 6 to 72 are taken, and the rows stand on both sides of each limit: 5 and 6, 72 and
// 73. Text that is no number, or is empty, leaves the design size as well.
void tst_KwIniProperty::fontSizeRange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("designInPixels");  // the design font: 10 points, or 16 pixels
    QTest::addColumn<int>("expectedPoints");   // -1: the design size stays

    QTest::newRow("0") << "0" << false << -1;
    QTest::newRow("-3") << "-3" << false << -1;
    QTest::newRow("5, too small to read") << "5" << false << -1;
    QTest::newRow("6, the smallest taken") << "6" << false << 6;
    QTest::newRow("72, the largest taken") << "72" << false << 72;
    QTest::newRow("73") << "73" << false << -1;
    QTest::newRow("5000") << "5000" << false << -1;
    QTest::newRow("text") << "twelve" << false << -1;
    QTest::newRow("empty") << "" << false << -1;
    // A font sized in pixels reports -1 as its point size. A refused size must leave it in pixels,
    // while an accepted one, as in the next row, turns it into a font sized in points.
    QTest::newRow("5000 over a font sized in pixels") << "5000" << true << -1;
    QTest::newRow("12 over a font sized in pixels") << "12" << true << 12;
}

// A size beyond what any window can show (only a hand-edited file holds one)
// must not be taken: the program itself offers no way to undo it.
void tst_KwIniProperty::fontSizeRange()
{
    QFETCH(QString, stored);
    QFETCH(bool, designInPixels);
    QFETCH(int, expectedPoints);

    FontFixture f;
    if (designInPixels)
        f.kinds.m_font.setPixelSize(16);
    // Copied before the load, which replaces the font in the object.
    const QFont design = f.kinds.m_font;
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Size"), stored);
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Name"), QStringLiteral("Courier"));
    f.store.LoadComponent();

    const QFont &font = f.kinds.m_font;
    if (expectedPoints < 0) {
        // Both units are compared, since the one a font does not use reads as -1. This also
        // catches a font that changed from pixels to points.
        QCOMPARE(font.pointSize(), design.pointSize());
        QCOMPARE(font.pixelSize(), design.pixelSize());
    } else {
        QCOMPARE(font.pointSize(), expectedPoints);
    }
    // The rest of the font is recalled whatever its size.
    QCOMPARE(font.family(), QStringLiteral("Courier"));
}

// The name, the size and the styles each have a store flag and a recall flag of their own; the
// four style keys share one.
void tst_KwIniProperty::fontFlags()
{
    FontFixture f;
    f.font->setStoreStyle(false);
    f.store.SaveComponent();
    QCOMPARE(f.log, QStringList({"WriteString F/Font.Name=Arial", "WriteInteger F/Font.Size=10"}));

    f.log.clear();
    f.font->setStoreFont(false);
    f.font->setStoreSize(false);
    f.font->setStoreStyle(true);
    f.store.SaveComponent();
    // With the name and the size off, the four entries are Bold, Italic, Underline and StrikeOut.
    QCOMPARE(f.log.size(), 4);

    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Size"), QStringLiteral("30"));
    f.source.put(QStringLiteral("F"), QStringLiteral("Font.Name"), QStringLiteral("Courier"));
    f.font->setRecallSize(false);
    f.font->setRecallStyle(false);
    f.log.clear();
    f.store.LoadComponent();
    // The recall of the name is still on, so that is the one key read. The 30 waiting in the
    // source is not applied, and the size stays 10.
    QCOMPARE(f.log, QStringList({"ReadString F/Font.Name"}));
    QCOMPARE(f.kinds.m_font.pointSize(), 10);
    QCOMPARE(f.kinds.m_font.family(), QStringLiteral("Courier"));

    // A font property ignores StorePref and RecallPref.
    f.font->setStorePref(false);
    f.log.clear();
    f.store.SaveComponent();
    // The same four style keys as before are written, although StorePref is now off.
    QCOMPARE(f.log.size(), 4);
}

// The fonts used here need a GUI application object, so the main function without one would not
// do.
QTEST_MAIN(tst_KwIniProperty)
#include "tst_kwiniproperty.moc"
