/*
 * Checks how a form's place, size, font and other stored properties travel between a TForm and an
 * INI file on disk. Most tests build a Window, whose TKwIniForm links itself to the form source;
 * Save and Load on that form source then drive it, and TKwIniFile does the reading and writing.
 * Results are judged by the exact bytes of the file or by the state of the form afterwards. Each
 * test function starts in a fresh directory, so a file that a test needs must be put there first.
 */
#include "prefs/KwIniFile.h"
#include "prefs/KwIniForm.h"
#include "prefs/KwIniProperty.h"

#include "desktop/Form.h"

#include <QFile>
#include <QTemporaryDir>
#include "desktop/WindowSystem.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// A window as the program designs one: its form source first, with AutoLink,
// on the window's preference source, then its stored form, which keeps only
// the position and the font.
struct Window
{
    // AutoLink is on before the TKwIniForm is made, so that component finds the form source by
    // itself and needs no setIniSource() call. The values set at the end, 40, 50 and Arial 10, are
    // the design values that the tests expect back.
    explicit Window(const QString &iniFile)
        : form(new TForm), source(new TKwIniFile(form.get())), formSource(new TKwIniFormSource(form.get()))
    {
        source->setIniFile(iniFile);
        formSource->setAutoLink(true);
        formSource->setPrefSource(source);
        stored = new TKwIniForm(form.get());
        stored->setIniSection(QStringLiteral("Clock"));
        // Switching off these five of the eight properties leaves Left, Top and Font. Width and
        // Height matter most here, since both are on by default.
        for (TKwIniSimpleProperty *off : {stored->PrefWidth(), stored->PrefHeight(), stored->PrefCaption(),
                                          stored->PrefCtl3D(), stored->PrefPosition()}) {
            off->setStorePref(false);
            off->setRecallPref(false);
        }
        form->setFont(QFont(QStringLiteral("Arial"), 10));
        form->move(40, 50);
    }

    // Passed as the owner to the three objects below, which are therefore held as plain pointers
    // and not deleted by Window.
    std::unique_ptr<TForm> form;
    TKwIniFile *source;
    TKwIniFormSource *formSource;
    TKwIniForm *stored = nullptr;
};

} // namespace

class tst_KwIniForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void eightPropertiesInOrder();
    void savesPositionAndFont();
    void loadRestoresPositionAndFont();
    void placeKeptOnWayland();
    void everyPropertyRoundTrips();
    void destroyedFormSourceEndsTakingPart();
    void formWideStoresTheOwnersForms();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("RestiqAlarm.INI")); }
    // A file that cannot be opened gives an empty array, so a test can compare with QByteArray()
    // to show that nothing was written.
    QByteArray contents() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // WriteOnly truncates, so each call replaces the whole file. The QFile closes on return, which
    // flushes the bytes before the caller goes on to Load().
    void put(const QByteArray &bytes)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function. Assigning the new directory destroys the previous
// one, and its files go with it.
void tst_KwIniForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_KwIniForm::eightPropertiesInOrder()
{
    TForm form;
    TKwIniForm stored(&form);
    QCOMPARE(stored.HandledClass(), &TForm::staticMetaObject);
    QCOMPARE(stored.StoredComponent(), &form);

    QStringList identifiers;
    QList<bool> flags;
    for (TKwIniProperty *property : stored.Properties()) {
        identifiers << property->Identifier();
        // True needs both flags on, so one false below stands for a property that is not stored,
        // not recalled, or neither.
        flags << (property->StorePref() && property->RecallPref());
    }
    QCOMPARE(identifiers, QStringList({"Left", "Top", "Width", "Height", "Caption", "Ctl3D", "Position", "Font"}));
    QCOMPARE(flags, QList<bool>({true, true, true, true, false, false, false, true}));
    QCOMPARE(stored.Properties().constLast(), stored.PrefFont());
    QCOMPARE(stored.PrefLeft()->PropertyName(), QStringLiteral("Left"));

    // The form's own "Width" is taken, not the widget's "width".
    QCOMPARE(stored.PrefWidth()->PropInfo().enclosingMetaObject(), &TForm::staticMetaObject);
}

// The keys come out in the order of Properties(), with the font spread over six keys at the end.
// Width and Height are missing because the Window turned them off.
void tst_KwIniForm::savesPositionAndFont()
{
    Window window(iniPath());
    QCOMPARE(window.stored->IniSource(), window.formSource);
    window.formSource->Save();
    QCOMPARE(contents(), QByteArray("[Clock]\nLeft=40\nTop=50\nFont.Name=Arial\nFont.Size=10\nFont.Bold=0\n"
                                    "Font.Italic=0\nFont.Underline=0\nFont.StrikeOut=0\n"));
}

void tst_KwIniForm::loadRestoresPositionAndFont()
{
    // Section and key names differ in letter case from the ones Save() writes, and the lines end
    // in CR LF; both must still be understood. Width=10 is there to be ignored, as Width is not
    // recalled.
    put("[clock]\r\nleft=120\r\nTOP=80\r\nFont.Name=Arial Black\r\nFont.Size=12\r\nFont.Bold=1\r\nFont.Strikeout=1\r\n"
        "Width=10\r\n");
    Window window(iniPath());
    window.form->setFont([] {
        QFont font(QStringLiteral("Arial"), 10);
        font.setItalic(true);
        return font;
    }());
    const int width = window.form->Width();
    window.formSource->Load();

    QCOMPARE(window.form->Left(), 120);
    QCOMPARE(window.form->Top(), 80);
    QCOMPARE(window.form->Width(), width);
    const QFont font = window.form->font();
    QCOMPARE(font.family(), QStringLiteral("Arial Black"));
    QCOMPARE(font.pointSize(), 12);
    QVERIFY(font.bold());
    QVERIFY(font.italic());  // no key: as designed
    QVERIFY(!font.underline());
    QVERIFY(font.strikeOut());
}

// On Wayland itself the place is neither applied nor saved: the file keeps
// the one it had, and the font still goes both ways.
void tst_KwIniForm::placeKeptOnWayland()
{
    WindowSystem::setNativeWaylandFunction([] { return true; });
    // The override is global. QCOMPARE returns from the function on failure, so a guard is needed
    // to reset it for the tests that follow.
    const auto useQtsAnswer = qScopeGuard([] { WindowSystem::setNativeWaylandFunction({}); });
    put("[Clock]\nLeft=120\nTop=80\nFont.Name=Arial Black\n");
    Window window(iniPath());
    window.formSource->Load();
    QCOMPARE(window.form->Left(), 40);
    QCOMPARE(window.form->Top(), 50);
    QCOMPARE(window.form->font().family(), QStringLiteral("Arial Black"));

    // Going back to Arial makes the save visible in the file, while Left and Top must stay 120 and
    // 80 there although the form is at 40 and 50.
    window.form->setFont(QFont(QStringLiteral("Arial"), 10));
    window.formSource->Save();
    QCOMPARE(contents(), QByteArray("[Clock]\nLeft=120\nTop=80\nFont.Name=Arial\nFont.Size=10\nFont.Bold=0\n"
                                    "Font.Italic=0\nFont.Underline=0\nFont.StrikeOut=0\n"));
}

void tst_KwIniForm::everyPropertyRoundTrips()
{
    Window window(iniPath());
    for (TKwIniProperty *property : window.stored->Properties()) {
        property->setStorePref(true);
        property->setRecallPref(true);
    }
    window.form->setCaption(QStringLiteral("Restiq Alarm"));
    window.form->setCtl3D(false);
    window.form->setPosition(TForm::poScreenCenter);
    window.form->resize(300, 200);
    window.formSource->Save();
    QCOMPARE(contents(), QByteArray("[Clock]\nLeft=40\nTop=50\nWidth=300\nHeight=200\nCaption=Restiq Alarm\nCtl3D=0\n"
                                    "Position=4\nFont.Name=Arial\nFont.Size=10\nFont.Bold=0\nFont.Italic=0\n"
                                    "Font.Underline=0\nFont.StrikeOut=0\n"));

    // Values beyond a property's members are brought back into them.
    put("[Clock]\nWidth=320\nHeight=240\nCaption=Clock\nCtl3D=5\nPosition=9\n");
    // Ctl3D=5 counts as true because it is not 0, and Position=9 falls back to poScreenCenter, the
    // member saved as 4 above. At the other end, -2 becomes poDesigned.
    window.formSource->Load();
    QCOMPARE(window.form->Width(), 320);
    QCOMPARE(window.form->Height(), 240);
    QCOMPARE(window.form->Caption(), QStringLiteral("Clock"));
    QVERIFY(window.form->Ctl3D());
    QCOMPARE(window.form->Position(), TForm::poScreenCenter);
    put("[Clock]\nPosition=-2\n");
    window.formSource->Load();
    QCOMPARE(window.form->Position(), TForm::poDesigned);
}

void tst_KwIniForm::destroyedFormSourceEndsTakingPart()
{
    Window window(iniPath());
    delete window.formSource;
    QVERIFY(!window.stored->IniSource());
    // A new form source without AutoLink does not pick it up.
    TKwIniFormSource another(window.form.get());
    another.setPrefSource(window.source);
    another.Save();
    QCOMPARE(contents(), QByteArray());
}

// With FormWide on, a cycle visits the forms owned by the window's form and leaves that form
// itself alone. StoredComponent() is null until a cycle runs and then names the form visited last.
void tst_KwIniForm::formWideStoresTheOwnersForms()
{
    Window window(iniPath());
    auto *first = new TForm(window.form.get());
    auto *second = new TForm(window.form.get());
    first->move(1, 2);
    second->move(3, 4);
    window.stored->setFormWide(true);
    QVERIFY(!window.stored->StoredComponent());

    window.formSource->Save();
    // Both wrote the same keys: the last one's values stand.
    QVERIFY(contents().startsWith("[Clock]\nLeft=3\nTop=4\n"));
    QCOMPARE(window.stored->StoredComponent(), second);

    put("[Clock]\nLeft=70\n");
    // Both owned forms read the same key and move to 70; the outer form keeps its 40.
    window.formSource->Load();
    QCOMPARE(first->Left(), 70);
    QCOMPARE(second->Left(), 70);
    QCOMPARE(window.form->Left(), 40);
}

// Widgets and fonts need a GUI application object, which QTEST_MAIN creates. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_KwIniForm)
#include "tst_kwiniform.moc"
