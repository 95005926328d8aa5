// The clock window's part of the settings file: it owns the program's one
// preference source, and keeps its own place on the screen and its font in
// section "Clock".

#include "MainForm.h"
#include "ProgramName.h"

#include "desktop/Application.h"
#include "desktop/MessageBox.h"
#include "platform/FileChangeWatch.h"
#include "platform/IniFile.h"
#include "prefs/KwIniFile.h"
#include "prefs/KwIniForm.h"
#include "prefs/KwIniFormSource.h"
#include "settings/Settings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// How far a window brought back onto the screen stays from the free area's
// bottom and right edges.
constexpr int BottomMargin = 40;
constexpr int RightMargin = 20;

} // namespace

void TMain_Form::createPreferenceComponents()
{
    Kw_IniFile = new TKwIniFile(this);
    Kw_IniFile->setObjectName(QStringLiteral("Kw_IniFile"));
    Kw_IniFile->setAutoActive(true);
    Kw_IniFile->setIniFile(settingsFileName());

    // The form source comes first, so the stored form links itself to it.
    Kw_IniFormSource = new TKwIniFormSource(this);
    Kw_IniFormSource->setObjectName(QStringLiteral("Kw_IniFormSource"));
    Kw_IniFormSource->setAutoLink(true);
    Kw_IniFormSource->setPrefSource(Kw_IniFile);

    m_storedPlaceAndFont = new TKwIniForm(this);
    m_storedPlaceAndFont->setObjectName(QStringLiteral("KwIniForm1"));
    m_storedPlaceAndFont->setIniSection(QStringLiteral("Clock"));
    m_storedPlaceAndFont->StorePositionAndFontOnly();

    m_fileWatch = new FileChangeWatch(TIniFile::ResolvePath(Kw_IniFile->IniFile()), this);
    connect(m_fileWatch, &FileChangeWatch::changedElsewhere, this, &TMain_Form::reloadSettings);
}

void TMain_Form::rememberFileState()
{
    m_fileWatch->acknowledge();
    MessageBox::reportErrors([this] { m_syncedPlace = m_storedPlaceAndFont->StoredText(*Kw_IniFile); }, this);
}

void TMain_Form::reloadIfChangedElsewhere()
{
    if (!m_fileWatch->isChangedElsewhere())
        return;
    // No event comes any more: the file is looked at for a moment. One that
    // does not settle is written over at the end, whole, with what the user
    // has, rather than taken over half-written.
    if (m_fileWatch->waitUntilSettled(EndWaitMSecs))
        takeOverChangeElsewhere();
}

void TMain_Form::reloadSettings()
{
    takeOverChangeElsewhere();
}

TMain_Form::ChangeElsewhere TMain_Form::takeOverChangeElsewhere()
{
    // A file that is gone, or is no file, holds nothing to take over: the
    // next save writes it afresh.
    if (!QFileInfo(m_fileWatch->path()).isFile()) {
        m_fileWatch->acknowledge();
        return ChangeElsewhere::Taken;
    }
    // The watch announces the change again once it has settled, and once
    // more when it has stayed as it is for long.
    const FileChangeWatch::Stillness stillness = m_fileWatch->stillness();
    if (stillness == FileChangeWatch::Stillness::Changing)
        return ChangeElsewhere::Waits;
    const bool steady = stillness == FileChangeWatch::Stillness::Steady;
    if (!steady && m_fileWatch->endsMidLine())
        return ChangeElsewhere::Waits;

    ChangeElsewhere outcome = ChangeElsewhere::Taken;
    MessageBox::reportErrors(
        [this, steady, &outcome] {
            // The file is read once for both windows, as it stands now.
            Kw_IniFile->BeginUpdate();
            try {
                const TSettings::FileReading reading =
                    m_settings ? m_settings->reloadFromFile(steady) : TSettings::FileReading::Whole;
                if (reading == TSettings::FileReading::NotSettings)
                    outcome = ChangeElsewhere::Refused;
                else if (reading == TSettings::FileReading::InDoubt && !steady)
                    outcome = ChangeElsewhere::Waits;
                if (outcome == ChangeElsewhere::Taken) {
                    const QString place = m_storedPlaceAndFont->StoredText(*Kw_IniFile);
                    if (place != m_syncedPlace) {
                        m_storedPlaceAndFont->LoadPrefs();
                        keepOnScreen(framePosition(), frameExtent());
                        m_syncedPlace = place;
                    }
                }
            } catch (...) {
                Kw_IniFile->EndUpdate();
                throw;
            }
            Kw_IniFile->EndUpdate();
        },
        this);
    // A file the program did not take stays announced as changed: the next
    // look, or the next save, judges it again.
    if (outcome == ChangeElsewhere::Taken)
        m_fileWatch->acknowledge();
    return outcome;
}

void TMain_Form::keepAsideIfNoSettings()
{
    // Only a file that was read: one that is not a regular file, cannot be
    // read or is too large to read is never written over anyway.
    const QFileInfo file(TIniFile::savedPath(m_fileWatch->path()));
    if (m_keptAside || !m_settings || m_settings->readingAtStart() != TSettings::FileReading::NotSettings
        || !file.isFile() || !file.isReadable() || file.size() > TIniFile::MaxFileSize) {
        return;
    }
    m_keptAside = true;
    const QString copy = TIniFile::keepAside(file.filePath());
    const QString line = copy.isEmpty()
        ? tr("The settings file %1 holds no settings, and no copy of it could be kept; it will be written over.")
              .arg(QDir::toNativeSeparators(file.filePath()))
        : tr("The settings file %1 holds no settings; a copy of it is kept as %2.")
              .arg(QDir::toNativeSeparators(file.filePath()), QDir::toNativeSeparators(copy));
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

bool TMain_Form::isSavePending() const
{
    return m_saveTimer->isActive();
}

void TMain_Form::saveSoon()
{
    // The first change of a burst starts the wait and later ones join it: a
    // stream of changes still reaches the disk within the delay of its first.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

void TMain_Form::saveSettings()
{
    m_saveTimer->stop();
    // A change made elsewhere a moment ago, not yet taken over, would be
    // written over. While another program is still writing the file, the
    // save waits for it, a few times; then the user's settings go over it.
    if (m_fileWatch->isChangedElsewhere()
        && takeOverChangeElsewhere() == ChangeElsewhere::Waits && m_savesPutOff < MostSavesPutOff) {
        ++m_savesPutOff;
        m_saveTimer->start();
        return;
    }
    m_savesPutOff = 0;
    MessageBox::reportErrors(
        [this] {
            // One batch for both windows' parts: the file is rewritten once,
            // whole, just as at the end.
            Kw_IniFile->BeginUpdate();
            try {
                if (m_settings)
                    m_settings->saveToFile();
                Kw_IniFormSource->Save();
            } catch (...) {
                Kw_IniFile->EndUpdate();
                throw;
            }
            Kw_IniFile->EndUpdate();
            rememberFileState();
        },
        this);
}

void TMain_Form::FormCreate()
{
    MessageBox::reportErrors([this] { Kw_IniFormSource->Load(); }, this);

    m_storedPlace = framePosition();
    // The frame is not known before the window manager has framed the window:
    // this first check uses the frame the program's windows are expected to
    // get, and the first showing checks again with the real one.
    keepOnScreen(m_storedPlace, expectedFrameExtent());

    connect(&Application::instance(), &Application::minimized, this, &TMain_Form::ApplicationMinimized);
    connect(&Application::instance(), &Application::restored, this, &TMain_Form::ApplicationRestored);
}

void TMain_Form::keepOnScreen(const QPoint &storedPlace, const QSize &frame)
{
    const QRect window(storedPlace, size() + frame);

    // The screen that shows the most of the window. A window stored off the
    // top or left edge of its screen, or on a monitor left of or above the
    // primary one, stays where it is.
    const QScreen *screen = nullptr;
    qint64 largestShown = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *candidate : screens) {
        const QRect shown = candidate->geometry().intersected(window);
        const qint64 shownArea = qint64(shown.width()) * shown.height();
        if (shownArea > largestShown) {
            largestShown = shownArea;
            screen = candidate;
        }
    }
    const bool onSomeScreen = screen != nullptr;
    if (!onSomeScreen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    // The free area, not the whole screen: a window under a panel could not
    // be seen or grabbed.
    const QRect area = screen->availableGeometry();
    QPoint place = storedPlace;
    // A window where no screen is at all (on a monitor since unplugged) comes
    // onto the primary screen.
    if (!onSomeScreen)
        place = {qMax(place.x(), area.x()), qMax(place.y(), area.y())};
    if (place.y() + window.height() > area.y() + area.height())
        place.setY(area.y() + area.height() - window.height() - BottomMargin);
    if (place.x() + window.width() > area.x() + area.width())
        place.setX(area.x() + area.width() - window.width() - RightMargin);

    if (place != storedPlace && place != framePosition())
        setFramePosition(place);
}

bool TMain_Form::event(QEvent *event)
{
    const bool result = TForm::event(event);
    if (event->type() == QEvent::ApplicationWindowIconChange || event->type() == QEvent::WindowIconChange)
        followWindowIcon();
    // A stored font of another size reaches the buttons through the window.
    if (event->type() == QEvent::FontChange)
        fitButtonsToTexts();
    if (m_placeCheckPending && isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (const QSize frame = frameExtent(); !frame.isNull()) {
                m_placeCheckPending = false;
                keepOnScreen(m_storedPlace, frame);
                Q_EMIT framed();
            }
            break;
        default:
            break;
        }
    }
    return result;
}

void TMain_Form::FormDestroy()
{
    MessageBox::reportErrors([this] { Kw_IniFormSource->Save(); });
}
