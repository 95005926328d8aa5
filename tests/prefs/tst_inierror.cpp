/*
 * Checks the numbered error texts and the two assertion helpers that raise them as EIniError. The
 * table ties each number to its exact text, and messages() compares that text both from the lookup
 * and from the raised exception. The other tests cover a true condition, the exception's base
 * class and the filling of %s.
 */
#include "prefs/IniError.h"

#include <QTest>

class tst_IniError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data();
    void messages();
    void assertRaisesOnlyOnFailure();
    void assertFmtFillsPlaceholders();
};

void tst_IniError::messages_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    // The rows fix the numbering as well as the wording: moving a message to another number fails
    // its row even if the text is unchanged.
    QTest::newRow("0") << 0 << "Problem with IniManager";
    QTest::newRow("1") << 1 << "Internal Assertion failed: %s";
    QTest::newRow("2") << 2 << "Cannot change active TKwIniSource component";
    QTest::newRow("3") << 3 << "TKwIniPrefSource Component is not active";
    QTest::newRow("4") << 4 << "No assigned TIniPrefSource";
    QTest::newRow("5") << 5 << "Incorrect IniPrefSource property found";
    QTest::newRow("6") << 6 << "TKwIniProperty method not overridden";
    QTest::newRow("7") << 7 << "Cannot convert string to Boolean";
    QTest::newRow("8") << 8 << "This kind of component not handled by this TKwIniComponent";
    QTest::newRow("9") << 9 << "Requested Property not found by TKwIniSimpleProperty";
    QTest::newRow("10") << 10 << "Property type not handled by TKwIniSimpleProperty";
    QTest::newRow("11") << 11 << "No assigned TKwIniComponent";
    QTest::newRow("12") << 12 << "No assigned TComponent";
}

void tst_IniError::messages()
{
    QFETCH(int, number);
    QFETCH(QString, text);

    QCOMPARE(IniMessageText(number), text);
    try {
        // Reaching the QFAIL below means the assertion returned instead of raising.
        IniAssert(false, number);
        QFAIL("IniAssert(false, ...) did not raise");
    } catch (const EIniError &error) {
        // Unformatted: a placeholder stays as it is.
        QCOMPARE(error.Message(), text);
        // what() must carry the same text as Message(), as UTF-8 bytes, so it is decoded before
        // the comparison.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}

void tst_IniError::assertRaisesOnlyOnFailure()
{
    IniAssert(true, imNotActive);
    // With a true condition the argument goes unused and nothing is raised.
    IniAssertFmt(true, imInternalAssertion, {QStringLiteral("unused")});
    // An EIniError is the program's exception like any other.
    QVERIFY_THROWS_EXCEPTION(Exception, IniAssert(false, imNoPrefSource));
}

void tst_IniError::assertFmtFillsPlaceholders()
{
    try {
        IniAssertFmt(false, imInternalAssertion, {QStringLiteral("Linked IniComponent KwIniForm1 incorrectly linked")});
        QFAIL("IniAssertFmt(false, ...) did not raise");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Internal Assertion failed: Linked IniComponent KwIniForm1 incorrectly linked"));
    }
    try {
        // This text has no %s, so the surplus argument is dropped and the message stays as it is.
        IniAssertFmt(false, imNoComponent, {QStringLiteral("ignored")});
        QFAIL("IniAssertFmt(false, ...) did not raise");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("No assigned TComponent"));
    }
}

QTEST_APPLESS_MAIN(tst_IniError)
#include "tst_inierror.moc"
