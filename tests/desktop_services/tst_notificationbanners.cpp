#include "desktop/DoNotDisturbWatch.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// GIO's headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const char Schema[] = "org.gnome.desktop.notifications";
const char Key[] = "show-banners";

// GNOME's schema as far as the watcher reads it.
const char SchemaSource[] = R"(<schemalist>
  <schema id="org.gnome.desktop.notifications" path="/org/gnome/desktop/notifications/">
    <key name="show-banners" type="b">
      <default>true</default>
    </key>
  </schema>
</schemalist>
)";

// Turns the banners on or off as GNOME's settings panel would, through a
// settings object of its own.
void showBanners(bool shown)
{
    GSettings *settings = g_settings_new(Schema);
    g_settings_set_boolean(settings, Key, shown);
    g_object_unref(settings);
}

} // namespace

// GNOME's switch for notification banners as do not disturb: read from
// GSettings with GNOME's schema compiled into a folder of the test's own and
// the settings kept in memory; the notification server is absent.
class tst_NotificationBanners : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsBannerSwitch_data();
    void followsBannerSwitch();
    void onlyAGnomeSessionReadsTheSwitch_data();
    void onlyAGnomeSessionReadsTheSwitch();

private:
    QTemporaryDir m_schemaFolder;
    QTemporaryDir m_emptyDataFolder;
};

void tst_NotificationBanners::initTestCase()
{
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
    if (compiler.isEmpty())
        QSKIP("glib-compile-schemas is not installed (libglib2.0-bin)");
    QVERIFY(m_schemaFolder.isValid() && m_emptyDataFolder.isValid());
    QFile source(m_schemaFolder.filePath(QStringLiteral("org.gnome.desktop.notifications.gschema.xml")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(SchemaSource);
    source.close();
    QProcess compile;
    compile.start(compiler, {m_schemaFolder.path()});
    QVERIFY(compile.waitForFinished());
    QVERIFY2(compile.exitCode() == 0, compile.readAllStandardError().constData());

    // Before anything asks GSettings, which reads these once: the schema
    // from here only, the settings in memory.
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_schemaFolder.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataFolder.path()));
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
}

void tst_NotificationBanners::followsBannerSwitch_data()
{
    QTest::addColumn<bool>("shownAtStart");
    QTest::newRow("banners shown") << true;
    QTest::newRow("banners off") << false;
}

void tst_NotificationBanners::followsBannerSwitch()
{
    QFETCH(bool, shownAtStart);
    showBanners(shownAtStart);
    DoNotDisturbWatch watch(QDBusConnection(QString()), nullptr);
    QSignalSpy changes(&watch, &DoNotDisturbWatch::inhibitedChanged);
    QVERIFY(watch.isAvailable());
    QCOMPARE(watch.isInhibited(), !shownAtStart);

    showBanners(!shownAtStart);
    QTRY_COMPARE(watch.isInhibited(), shownAtStart);
    showBanners(shownAtStart);
    QTRY_COMPARE(watch.isInhibited(), !shownAtStart);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), shownAtStart);
    QCOMPARE(changes.at(1).at(0).toBool(), !shownAtStart);
}

// Only GNOME's shell honours the switch: elsewhere it is not read at all, so
// that GSettings' store is never set up in the runtime folder.
void tst_NotificationBanners::onlyAGnomeSessionReadsTheSwitch_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("read");
    QTest::newRow("GNOME") << QByteArray("GNOME") << true;
    QTest::newRow("GNOME among others") << QByteArray("ubuntu:GNOME") << true;
    QTest::newRow("XFCE") << QByteArray("XFCE") << false;
    QTest::newRow("GNOME-Flashback's own name alone") << QByteArray("GNOME-Flashback") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void tst_NotificationBanners::onlyAGnomeSessionReadsTheSwitch()
{
    QFETCH(QByteArray, desktop);
    QFETCH(bool, read);
    showBanners(false);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    DoNotDisturbWatch watch(QDBusConnection(QString()), nullptr);
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    QCOMPARE(watch.isAvailable(), read);
    QCOMPARE(watch.isInhibited(), read);
}

QTEST_GUILESS_MAIN(tst_NotificationBanners)

#include "tst_notificationbanners.moc"
