// The clock window's part of the settings file: it owns the program's one
// preference source, and keeps its own place on the screen and its font in
// section "Clock".

#include "MainForm.h"
#include "ProgramName.h"

#include "desktop/MessageBox.h"
#include "prefs/KwIniFile.h"
#include "prefs/KwIniForm.h"
#include "prefs/KwIniFormSource.h"

#include <QGuiApplication>
#include <QScreen>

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
}

void TMain_Form::FormCreate()
{
    MessageBox::reportErrors([this] { Kw_IniFormSource->Load(); }, this);

    // A window stored beyond the right or bottom edge of the free area of its
    // screen (a second monitor since unplugged, or under a panel) comes back
    // onto it, frame and all. A window off the top or left edge is left where
    // it is.
    const QScreen *screen = QGuiApplication::screenAt(framePosition());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize outer = size() + expectedFrameExtent();
        if (Top() + outer.height() > area.y() + area.height())
            setTop(area.y() + area.height() - outer.height() - 40);
        if (Left() + outer.width() > area.x() + area.width())
            setLeft(area.x() + area.width() - outer.width() - 20);
    }
}

void TMain_Form::FormDestroy()
{
    MessageBox::reportErrors([this] { Kw_IniFormSource->Save(); });
}
