/*
 * Checks how a TKwIniFormSource runs load and save cycles over its linked components, and how
 * those links are made, moved and broken. Most tests build a Window around one string list; the
 * recording preference source and the event handlers both append to it, so a single comparison
 * proves the order of calls across objects. The list is held by reference and must outlive the
 * Window. The link tests look at LinkedComponents() and IniSource(), the two ends of a link that
 * have to agree. The last test replaces the recorder with a real file to count how often it is
 * written.
 */
#include "Gadget.h"

#include "prefs/IniError.h"
#include "prefs/KwIniFile.h"
#include "prefs/KwIniProperty.h"

#include "platform/IniFile.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window with a preference source, a form source and two gadgets, each kept
// by a stored component in section "G" under the keys "One" and "Two".
struct Window
{
    // Members are initialised in the order of their declaration, so `owner` exists by the time its
    // address goes to the objects made on it.
    explicit Window(QStringList &log)
        : log(log),
          source(new RecordingPrefSource(log, &owner)),
          formSource(new TKwIniFormSource(&owner)),
          one(new TGadget(&owner, QStringLiteral("one"))),
          two(new TGadget(&owner, QStringLiteral("two")))
    {
        owner.setObjectName(QStringLiteral("window"));
        formSource->setObjectName(QStringLiteral("fs"));
        formSource->setPrefSource(source);
    }

    // Both gadgets publish their value as "Number", which would give both stores the key G/Number.
    // Setting the identifier changes the key alone, so the two values stay apart as G/One and
    // G/Two.
    TGadgetStore *addStore(const QString &name, TGadget *gadget, const QString &key)
    {
        auto *store = new TGadgetStore(&owner, name, gadget);
        store->setIniSection(QStringLiteral("G"));
        store->AddSimpleProperty(QStringLiteral("Number"), true, true)->setIdentifier(key);
        return store;
    }

    // Links the stores here in the order given, and records their events
    // and the form source's in the log.
    void linkAndRecord(const QList<TGadgetStore *> &stores)
    {
        recordEvents(log, formSource);
        // The order of these setIniSource() calls becomes the order in which a cycle visits the
        // stores.
        for (TGadgetStore *store : stores) {
            store->setIniSource(formSource);
            recordEvents(log, store);
        }
    }

    // Stores "a" and "b" for the two gadgets, linked here through AutoLink.
    QList<TGadgetStore *> addLinkedStores()
    {
        // The stores are made while AutoLink is still off, so it is the setAutoLink() call that
        // links them, in the order of their creation.
        const QList<TGadgetStore *> stores{addStore(QStringLiteral("a"), one, QStringLiteral("One")),
                                           addStore(QStringLiteral("b"), two, QStringLiteral("Two"))};
        formSource->setAutoLink(true);
        return stores;
    }

    QStringList &log;
    QObject owner;  // before the objects made on it
    // These four are made on `owner` and go with it. A test may delete one earlier, since a
    // QObject takes itself off its parent's list when destroyed.
    RecordingPrefSource *source;
    TKwIniFormSource *formSource;
    TGadget *one;
    TGadget *two;
};

} // namespace

class tst_KwIniFormSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cycleRunsInOrder_data();
    void cycleRunsInOrder();
    void vetoSkipsTheCycle();
    void emptyFormSourceStillBrackets();
    void noPrefSourceRaisesBeforeAnything_data();
    void noPrefSourceRaisesBeforeAnything();
    void forwardsReadsAndWrites();
    void errorEndsTheCycle();

    void autoLinkLinksTheOwnersComponents();
    void componentsLinkThemselvesOnCreation();
    void explicitLinkMovesBetweenFormSources();
    void destructionUnlinksEveryComponent();
    void destroyedComponentUnlinksItself();
    void destroyedPrefSourceIsForgotten();
    void destructionChecksReportBrokenLinks();

    void cycleWritesTheFileOnce();
};

// Two brackets nest in the expected lists. BeginUpdate and EndUpdate enclose the whole run, while
// StartIni and FinishIni enclose the components alone. The access to Settings/AlarmCount made by
// the after handler therefore comes after FinishIni but still before EndUpdate.
void tst_KwIniFormSource::cycleRunsInOrder_data()
{
    QTest::addColumn<bool>("load");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("load") << true
                          << QStringList{"BeginUpdate", "fs CheckLoad", "fs BeforeLoad", "StartIni",
                                         "first CheckLoad", "first BeforeLoad", "ReadInteger G/One", "first AfterLoad",
                                         "second CheckLoad", "second BeforeLoad", "ReadInteger G/Two", "second AfterLoad",
                                         "FinishIni", "fs AfterLoad", "ReadInteger Settings/AlarmCount", "EndUpdate"};
    QTest::newRow("save") << false
                          << QStringList{"BeginUpdate", "fs CheckSave", "fs BeforeSave", "StartIni",
                                         "first CheckSave", "first BeforeSave", "WriteInteger G/One=1", "first AfterSave",
                                         "second CheckSave", "second BeforeSave", "WriteInteger G/Two=2", "second AfterSave",
                                         "FinishIni", "fs AfterSave", "WriteInteger Settings/AlarmCount=3", "EndUpdate"};
}

void tst_KwIniFormSource::cycleRunsInOrder()
{
    QFETCH(bool, load);
    QFETCH(QStringList, expected);

    QStringList log;
    Window window(log);
    // Different numbers let the save row show which gadget reached which key: G/One=1 and G/Two=2.
    window.one->setNumber(1);
    window.two->setNumber(2);
    // Linked second first: the cycle follows the order of linking, not of
    // creation.
    TGadgetStore *second = window.addStore(QStringLiteral("second"), window.two, QStringLiteral("Two"));
    TGadgetStore *first = window.addStore(QStringLiteral("first"), window.one, QStringLiteral("One"));
    window.linkAndRecord({first, second});

    // The after handlers read and write through the form source, after the
    // cycle's bracket has closed.
    window.formSource->setAfterLoad([&](QObject *sender) {
        // This handler takes the place of the one recordEvents() installed, so it has to log the
        // event itself. It must be set after linkAndRecord(), which would otherwise put the
        // recording handler back.
        log << sender->objectName() + QStringLiteral(" AfterLoad");
        window.formSource->ReadInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 0);
    });
    window.formSource->setAfterSave([&](QObject *sender) {
        log << sender->objectName() + QStringLiteral(" AfterSave");
        window.formSource->WriteInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 3);
    });

    if (load)
        window.formSource->Load();
    else
        window.formSource->Save();
    QCOMPARE(log, expected);
}

// A refused cycle still gets BeginUpdate and EndUpdate, but nothing between them except the check
// itself: no before event, no StartIni and no component.
void tst_KwIniFormSource::vetoSkipsTheCycle()
{
    QStringList log;
    Window window(log);
    TGadgetStore *store = window.addStore(QStringLiteral("store"), window.one, QStringLiteral("One"));
    store->setIniSource(window.formSource);
    // The third argument is the answer that the recorded check handlers give; false vetoes both
    // loading and saving.
    recordEvents(log, window.formSource, false);
    recordEvents(log, store);

    window.formSource->Load();
    window.formSource->Save();
    QCOMPARE(log, QStringList({"BeginUpdate", "fs CheckLoad", "EndUpdate", "BeginUpdate", "fs CheckSave", "EndUpdate"}));

    // A component's own veto skips only that component.
    log.clear();
    recordEvents(log, window.formSource, true);
    recordEvents(log, store, false);
    window.formSource->Save();
    // The source is started and finished and the form source's own events run, although the one
    // linked store has refused.
    QCOMPARE(log, QStringList({"BeginUpdate", "fs CheckSave", "fs BeforeSave", "StartIni", "store CheckSave", "FinishIni",
                               "fs AfterSave", "EndUpdate"}));
}

void tst_KwIniFormSource::emptyFormSourceStillBrackets()
{
    QStringList log;
    Window window(log);
    recordEvents(log, window.formSource);
    // Comes after recordEvents(), which installs a check handler; an empty function removes it
    // again.
    window.formSource->setCheckLoad({});

    // No check handler: the cycle runs.
    window.formSource->Load();
    QCOMPARE(log, QStringList({"BeginUpdate", "fs BeforeLoad", "StartIni", "FinishIni", "fs AfterLoad", "EndUpdate"}));
}

// The row number is what the test switches on, so the order of the names has to match the case
// labels there.
void tst_KwIniFormSource::noPrefSourceRaisesBeforeAnything_data()
{
    QTest::addColumn<int>("operation");
    const char *names[] = {"Load", "Save", "WriteBool", "ReadBool", "WriteInteger", "ReadInteger", "WriteString",
                           "ReadString"};
    for (int i = 0; i < 8; ++i)
        QTest::newRow(names[i]) << i;
}

// Covers the two cycles and the six single accesses. The empty log at the end shows that the error
// comes first: not even a check handler has run.
void tst_KwIniFormSource::noPrefSourceRaisesBeforeAnything()
{
    QFETCH(int, operation);

    QStringList log;
    Window window(log);
    window.formSource->setPrefSource(nullptr);
    recordEvents(log, window.formSource);
    TKwIniFormSource &fs = *window.formSource;
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    try {
        switch (operation) {
        case 0: fs.Load(); break;
        case 1: fs.Save(); break;
        case 2: fs.WriteBool(s, k, true); break;
        case 3: fs.ReadBool(s, k, true); break;
        case 4: fs.WriteInteger(s, k, 1); break;
        case 5: fs.ReadInteger(s, k, 1); break;
        case 6: fs.WriteString(s, k, QStringLiteral("v")); break;
        case 7: fs.ReadString(s, k, QStringLiteral("v")); break;
        }
        // Reached when the call returns normally, which is a failure for each of the operations.
        QFAIL("the operation did not raise");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("No assigned TIniPrefSource"));
    }
    QCOMPARE(log, QStringList());
}

void tst_KwIniFormSource::forwardsReadsAndWrites()
{
    QStringList log;
    Window window(log);
    // The calls go through the PreferenceAccess interface, so the test covers what a user of that
    // interface gets and not just the concrete class.
    PreferenceAccess &access = *window.formSource;
    const QString s = QStringLiteral("Alarm.1");

    access.WriteBool(s, QStringLiteral("Repeating"), true);
    access.WriteInteger(s, QStringLiteral("Interval"), 15);
    access.WriteString(s, QStringLiteral("Message"), QStringLiteral("Time to stretch"));
    QCOMPARE(access.ReadBool(s, QStringLiteral("Repeating"), false), true);
    QCOMPARE(access.ReadInteger(s, QStringLiteral("Interval"), 0), 15);
    QCOMPARE(access.ReadString(s, QStringLiteral("Message"), {}), QStringLiteral("Time to stretch"));
    // "Picture" was never written, so the default comes back. The read still reaches the
    // preference source and appears in the log.
    QCOMPARE(access.ReadString(s, QStringLiteral("Picture"), QStringLiteral("Alarm.bmp")), QStringLiteral("Alarm.bmp"));
    QCOMPARE(log, QStringList({"WriteBool Alarm.1/Repeating=1", "WriteInteger Alarm.1/Interval=15",
                               "WriteString Alarm.1/Message=Time to stretch", "ReadBool Alarm.1/Repeating",
                               "ReadInteger Alarm.1/Interval", "ReadString Alarm.1/Message",
                               "ReadString Alarm.1/Picture"}));
}

void tst_KwIniFormSource::errorEndsTheCycle()
{
    QStringList log;
    Window window(log);
    TGadgetStore *first = window.addStore(QStringLiteral("first"), window.one, QStringLiteral("One"));
    TGadgetStore *second = window.addStore(QStringLiteral("second"), window.two, QStringLiteral("Two"));
    window.linkAndRecord({first, second});
    // Inactive with AutoActive on, the source has to be opened by the cycle itself, which is the
    // "Open" entry before StartIni.
    window.source->setActive(false);
    window.source->setAutoActive(true);
    // Drops whatever the setup above has logged, so the comparison below starts with the cycle.
    log.clear();
    // Throws before the recorder logs the write, which is why no WriteInteger entry for G/One is
    // expected.
    window.source->beforeWrite = [](const QString &, const QString &key) {
        if (key == QLatin1String("One"))
            throw EIniFileException(QStringLiteral("Unable to write to /x"));
    };

    // The exception has to leave Save() and reach the caller. EndUpdate must be logged on the way
    // out, or the source would stay in its update state.
    QVERIFY_THROWS_EXCEPTION(EIniFileException, window.formSource->Save());
    // No FinishIni, no after events, no second component; the source stays as
    // StartIni left it, and the run is still ended.
    QCOMPARE(log, QStringList({"BeginUpdate", "fs CheckSave", "fs BeforeSave", "Open", "StartIni", "first CheckSave",
                               "first BeforeSave", "EndUpdate"}));
    QVERIFY(window.source->Active());
}

void tst_KwIniFormSource::autoLinkLinksTheOwnersComponents()
{
    QStringList log;
    Window window(log);
    // Declared after the Window, so it is destroyed first and leaves the owner's children before
    // the owner deletes the ones that remain.
    TKwIniFormSource other(&window.owner);
    TGadgetStore *a = window.addStore(QStringLiteral("a"), window.one, QStringLiteral("One"));
    TGadgetStore *elsewhere = window.addStore(QStringLiteral("elsewhere"), window.two, QStringLiteral("Two"));
    TGadgetStore *b = window.addStore(QStringLiteral("b"), window.two, QStringLiteral("Two"));
    // Linked before AutoLink is turned on, so that `elsewhere` shows that AutoLink takes unlinked
    // components and does not pull one away from another form source.
    elsewhere->setIniSource(&other);

    window.formSource->setAutoLink(true);
    QCOMPARE(window.formSource->LinkedComponents(), QList<TKwIniComponent *>({a, b}));
    QCOMPARE(a->IniSource(), window.formSource);
    QCOMPARE(elsewhere->IniSource(), &other);

    // Again: nothing new. Off: nothing unlinked.
    window.formSource->setAutoLink(false);
    window.formSource->setAutoLink(true);
    QCOMPARE(window.formSource->LinkedComponents(), QList<TKwIniComponent *>({a, b}));
    window.formSource->setAutoLink(false);
    QCOMPARE(window.formSource->LinkedComponents(), QList<TKwIniComponent *>({a, b}));
}

void tst_KwIniFormSource::componentsLinkThemselvesOnCreation()
{
    QStringList log;
    Window window(log);
    // Made after the Window's form source, yet its AutoLink is turned on first. That separates the
    // two possible meanings of "last": the order of creation decides, not the order of switching
    // on.
    auto *later = new TKwIniFormSource(&window.owner);
    later->setAutoLink(true);
    window.formSource->setAutoLink(true);

    // The last AutoLink form source of the owner wins.
    TGadgetStore *store = window.addStore(QStringLiteral("store"), window.one, QStringLiteral("One"));
    QCOMPARE(store->IniSource(), later);
    QCOMPARE(later->LinkedComponents(), QList<TKwIniComponent *>({store}));
    QVERIFY(window.formSource->LinkedComponents().isEmpty());

    // On another owner nothing links.
    QObject elsewhere;
    TGadgetStore alone(&elsewhere);
    QVERIFY(!alone.IniSource());
}

void tst_KwIniFormSource::explicitLinkMovesBetweenFormSources()
{
    QStringList log;
    Window window(log);
    TKwIniFormSource other;
    TGadgetStore *store = window.addStore(QStringLiteral("store"), window.one, QStringLiteral("One"));
    store->setIniSource(window.formSource);
    // Linking to the same form source again must not add a second entry, or each cycle would visit
    // the store twice.
    store->setIniSource(window.formSource);
    QCOMPARE(window.formSource->LinkedComponents().size(), 1);

    // One call does both halves of the move: the store leaves the old list and enters the new one.
    // Null does the first half alone.
    store->setIniSource(&other);
    QVERIFY(window.formSource->LinkedComponents().isEmpty());
    QCOMPARE(other.LinkedComponents(), QList<TKwIniComponent *>({store}));
    store->setIniSource(nullptr);
    QVERIFY(other.LinkedComponents().isEmpty());
}

void tst_KwIniFormSource::destructionUnlinksEveryComponent()
{
    QStringList log;
    Window window(log);
    const QList<TGadgetStore *> stores = window.addLinkedStores();
    TGadgetStore *a = stores.at(0);
    TGadgetStore *b = stores.at(1);

    // Recording starts just before the deletion. An empty list means that the consistency checks
    // made during destruction found the links in order.
    MessageRecorder messages;
    delete window.formSource;
    QVERIFY(!a->IniSource());
    QVERIFY(!b->IniSource());
    QVERIFY(messages.messages().isEmpty());

    // A stored component without a form source takes part in no cycle and
    // can still be destroyed.
    delete a;
}

void tst_KwIniFormSource::destroyedComponentUnlinksItself()
{
    QStringList log;
    Window window(log);
    const QList<TGadgetStore *> stores = window.addLinkedStores();
    // The destroyed store has to leave the list at once, since the next cycle would otherwise call
    // a dead object. The other store keeps its place.
    delete stores.at(0);
    QCOMPARE(window.formSource->LinkedComponents(), QList<TKwIniComponent *>({stores.at(1)}));
}

void tst_KwIniFormSource::destroyedPrefSourceIsForgotten()
{
    QStringList log;
    Window window(log);
    delete window.source;
    QVERIFY(!window.formSource->PrefSource());
    // With the source gone, Load() raises the same class of error as for a form source that was
    // never given one.
    QVERIFY_THROWS_EXCEPTION(EIniError, window.formSource->Load());
}

void tst_KwIniFormSource::destructionChecksReportBrokenLinks()
{
    MessageRecorder messages;
    // A component listed here that names another form source; when
    // `storeGoesFirst`, it then goes away without unlinking from here.
    const auto destroyWithStrayLink = [](const QString &name, bool storeGoesFirst) {
        QStringList log;
        Window window(log);
        TKwIniFormSource other;
        TGadgetStore *store = window.addStore(name, window.one, QStringLiteral("One"));
        store->setIniSource(&other);
        // AddLink() fills the list of this form source and leaves the store's own IniSource() at
        // `other`, so the two ends disagree. Deleting the store then takes it off the list of
        // `other` alone.
        window.formSource->AddLink(store);
        if (storeGoesFirst) {
            delete store;
            delete window.formSource;
            return;
        }
        delete window.formSource;
        QCOMPARE(store->IniSource(), &other);
    };
    destroyWithStrayLink(QStringLiteral("KwIniForm1"), false);
    destroyWithStrayLink(QStringLiteral("gone"), true);
    // One message from each call, in the order of the calls. The first can name the component
    // because it is still alive; the second carries no name.
    QCOMPARE(messages.texts(),
             QStringList({"Internal Assertion failed: Linked IniComponent KwIniForm1 incorrectly linked",
                          "Internal Assertion failed: Linked IniComponent did not respond to Removal message"}));
}

void tst_KwIniFormSource::cycleWritesTheFileOnce()
{
    QTemporaryDir dir;
    int replacements = 0;
    // Counts how often the file is about to be replaced; returning true lets the replacement go
    // ahead.
    IniFileTesting::setBeforeReplaceHook([&](const QString &) {
        ++replacements;
        return true;
    });

    TKwIniFile file;
    file.setIniFile(dir.filePath(QStringLiteral("RestiqAlarm.INI")));
    TKwIniFormSource formSource;
    formSource.setPrefSource(&file);
    // No component is linked, so all 1001 values, one integer and a thousand booleans, come from
    // this handler. They must reach the disk as one replacement, because the handler runs before
    // the update ends.
    formSource.setAfterSave([&](QObject *) {
        formSource.WriteInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 1000);
        for (int n = 1; n <= 1000; ++n)
            formSource.WriteBool(QStringLiteral("Settings"), QStringLiteral("Alarm%1On").arg(n), true);
    });
    formSource.Save();
    // The hook is global and refers to a local variable. It is taken out before the first check,
    // since a failing check returns from the function at once.
    IniFileTesting::setBeforeReplaceHook({});

    QCOMPARE(replacements, 1);
    QCOMPARE(file.ReadInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 0), 1000);
    QFile written(dir.filePath(QStringLiteral("RestiqAlarm.INI")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The last key written ends the file, which shows that the single replacement came after the
    // whole loop and not partway through it.
    QVERIFY(written.readAll().endsWith("Alarm1000On=1\n"));
}

// Creates a core application without GUI support, so a test that needs widgets or fonts cannot be
// added here.
QTEST_GUILESS_MAIN(tst_KwIniFormSource)
#include "tst_kwiniformsource.moc"
