/*
 * Tests how a stored component's properties travel to and from a preference source, both when a
 * cycle is run directly and when a form source drives it. LinkedForm joins the form source to a
 * RecordingPrefSource, link() attaches a store with its Number property, and recordEvents() adds
 * the store's events to the same log. Comparing that one list shows the order of events and
 * accesses, and also what was not called. Tests that need no storage leave the store unlinked.
 */
#include "Gadget.h"

#include "prefs/IniError.h"
#include "prefs/KwIniProperty.h"

#include <QTest>

namespace {

// A window's preference plumbing: a form source on `owner` whose reads and
// writes reach a preference source that records them in the log.
struct LinkedForm
{
    explicit LinkedForm(QStringList &log)
        : source(log)
    {
        formSource.setPrefSource(&source);
    }

    // Links `store` here, keeping its gadget's Number under section "G".
    void link(TGadgetStore &store)
    {
        store.setIniSection(QStringLiteral("G"));
        store.setIniSource(&formSource);
        store.AddSimpleProperty(QStringLiteral("Number"), true, true);
    }

    QObject owner;  // first: the others are made on it
    RecordingPrefSource source;
    // Declared last, so it is destroyed before the source it was given and before its owner.
    TKwIniFormSource formSource{&owner};
};

} // namespace

class tst_KwIniComponent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newComponent();
    void storedComponentMustBeHandled();
    void cycleRunsInOrder();
    void vetoSkipsTheComponent();
    void noStoredComponent();
    void errorInPropertyEndsTheCycle();
    void formWideStoresEachHandledComponent();
    void formWideWithNothingToStore();
};

void tst_KwIniComponent::newComponent()
{
    TKwIniComponent component;
    QVERIFY(component.IniSection().isEmpty());
    QVERIFY(!component.IniSource());
    QVERIFY(!component.StoredComponent());
    QVERIFY(!component.HandledClass());
    QVERIFY(!component.FormWide());
    QVERIFY(component.Properties().isEmpty());

    // Without a handled class nothing is handled and no property is found.
    TGadget gadget;
    QVERIFY(!component.HandlesComponent(&gadget));
    // The assignment is ignored without an error, so the stored component stays null.
    component.setStoredComponent(&gadget);
    QVERIFY(!component.StoredComponent());
    try {
        component.AddSimpleProperty(QStringLiteral("Number"), true, true);
        QFAIL("a property was found without a handled class");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Requested Property not found by TKwIniSimpleProperty"));
    }
    // The failed call leaves nothing behind in the list.
    QVERIFY(component.Properties().isEmpty());
}

void tst_KwIniComponent::storedComponentMustBeHandled()
{
    QObject owner;
    TGadget gadget;
    TBigGadget big;
    QObject stranger;
    // TGadgetStore makes TGadget its handled class, and the assignments below are measured against
    // that.
    TGadgetStore store(&owner);

    store.setStoredComponent(&big);  // a descendant is handled
    QCOMPARE(store.StoredComponent(), &big);
    // A refused component leaves the earlier one in place. Null, tried further down, is accepted
    // and does clear it.
    store.setStoredComponent(&stranger);
    QCOMPARE(store.StoredComponent(), &big);
    store.setStoredComponent(&gadget);
    QCOMPARE(store.StoredComponent(), &gadget);
    store.setStoredComponent(nullptr);
    QVERIFY(!store.StoredComponent());

    // A stored component that is destroyed is forgotten.
    {
        TGadget shortLived;
        store.setStoredComponent(&shortLived);
    }
    QVERIFY(!store.StoredComponent());
}

void tst_KwIniComponent::cycleRunsInOrder()
{
    QStringList log;
    LinkedForm form(log);
    TGadget gadget(&form.owner);
    gadget.setNumber(5);
    gadget.setText(QStringLiteral("five"));
    TGadgetStore store(&form.owner, QStringLiteral("store"), &gadget);
    form.link(store);
    store.AddSimpleProperty(QStringLiteral("Text"), true, true);
    recordEvents(log, &store);

    store.SaveComponent();
    // Both values are wiped first, so the final checks can pass only if the load brought them
    // back.
    gadget.setNumber(0);
    gadget.setText({});
    store.LoadComponent();
    // Number comes before Text because link() added it first, and saving and loading both follow
    // that order. The whole list is compared, so an extra access or event would fail too.
    QCOMPARE(log, QStringList({"store CheckSave", "store BeforeSave", "WriteInteger G/Number=5",
                               "WriteString G/Text=five", "store AfterSave", "store CheckLoad", "store BeforeLoad",
                               "ReadInteger G/Number", "ReadString G/Text", "store AfterLoad"}));
    QCOMPARE(gadget.Number(), 5);
    QCOMPARE(gadget.Text(), QStringLiteral("five"));
}

void tst_KwIniComponent::vetoSkipsTheComponent()
{
    QStringList log;
    LinkedForm form(log);
    TGadget gadget;
    TGadgetStore store(nullptr, QStringLiteral("store"), &gadget);
    form.link(store);
    recordEvents(log, &store, false);

    store.LoadPrefs();
    store.SavePrefs();
    // The handler sets isOK to false, so each cycle ends after its check: no Before or After event
    // and no access to the source, though a gadget is stored and the store is linked.
    QCOMPARE(log, QStringList({"store CheckLoad", "store CheckSave"}));
}

void tst_KwIniComponent::noStoredComponent()
{
    QStringList log;
    TGadgetStore store(nullptr, QStringLiteral("store"));
    recordEvents(log, &store);

    // The cycles of the form source pass silently over it ...
    store.LoadPrefs();
    store.SavePrefs();
    QVERIFY(log.isEmpty());

    // ... while a direct cycle, or a property asked directly, raises 12.
    for (auto cycle : {&TKwIniComponent::LoadComponent, &TKwIniComponent::SaveComponent}) {
        try {
            (store.*cycle)();
            QFAIL("the cycle did not raise");
        } catch (const EIniError &error) {
            QCOMPARE(error.Message(), QStringLiteral("No assigned TComponent"));
        }
    }
    // The property is looked up in the handled class, so it can be added with nothing stored; the
    // error waits until a value is to be moved.
    TKwIniSimpleProperty *number = store.AddSimpleProperty(QStringLiteral("Number"), true, true);
    QVERIFY_THROWS_EXCEPTION(EIniError, number->Store());
    QVERIFY_THROWS_EXCEPTION(EIniError, number->Recall());
    // A property whose flag is off does not even look.
    number->setStorePref(false);
    number->setRecallPref(false);
    number->Store();
    number->Recall();
    QVERIFY(log.isEmpty());
}

void tst_KwIniComponent::errorInPropertyEndsTheCycle()
{
    QStringList log;
    LinkedForm form(log);
    TGadget gadget;
    TGadgetStore store(nullptr, QStringLiteral("store"), &gadget);
    form.link(store);
    store.AddSimpleProperty(QStringLiteral("Text"), true, true);
    recordEvents(log, &store);
    // Fails on the first property. The source calls this hook before logging, so no WriteInteger
    // entry appears, and Text is not tried after it.
    form.source.beforeWrite = [](const QString &, const QString &key) {
        if (key == QLatin1String("Number"))
            throw EIniError(QStringLiteral("stop"));
    };

    QVERIFY_THROWS_EXCEPTION(EIniError, store.SaveComponent());
    // AfterSave is missing from the list: it is not raised when a property fails.
    QCOMPARE(log, QStringList({"store CheckSave", "store BeforeSave"}));
}

void tst_KwIniComponent::formWideStoresEachHandledComponent()
{
    QStringList log;
    LinkedForm form(log);
    TGadget first(&form.owner, QStringLiteral("first"));
    QObject stranger(&form.owner);
    // A descendant of TGadget, so it is handled like `first`; the plain QObject between them is
    // passed over.
    TBigGadget second(&form.owner, QStringLiteral("second"));
    first.setNumber(1);
    second.setNumber(2);

    TGadgetStore store(&form.owner, QStringLiteral("store"), &first);
    form.link(store);
    store.setFormWide(true);
    // Switching to form-wide drops the component given to the constructor; the cycle then finds
    // its own among the owner's children.
    QVERIFY(!store.StoredComponent());

    form.formSource.Save();
    // Both gadgets write to the same key, G/Number, so the source ends up holding 2, the later
    // value.
    QCOMPARE(log.filter(QStringLiteral("Write")),
             QStringList({"WriteInteger G/Number=1", "WriteInteger G/Number=2"}));
    // The cycle moves the stored component along and leaves it at the last one it handled.
    QCOMPARE(store.StoredComponent(), &second);

    // Loading gives every handled component the same key.
    form.source.put(QStringLiteral("G"), QStringLiteral("Number"), QStringLiteral("7"));
    form.formSource.Load();
    QCOMPARE(first.Number(), 7);
    QCOMPARE(second.Number(), 7);
}

void tst_KwIniComponent::formWideWithNothingToStore()
{
    QStringList log;
    LinkedForm form(log);
    TGadgetStore store(&form.owner, QStringLiteral("store"));
    form.link(store);
    store.setFormWide(true);
    recordEvents(log, &store);

    store.LoadPrefs();
    store.SavePrefs();
    // The owner's children are the form source and the store, neither of them a gadget, so not
    // even CheckLoad or CheckSave is raised.
    QVERIFY(log.isEmpty());
}

QTEST_GUILESS_MAIN(tst_KwIniComponent)
#include "tst_kwinicomponent.moc"
