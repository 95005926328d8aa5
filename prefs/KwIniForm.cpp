#include "KwIniForm.h"

#include "KwIniProperty.h"

#include "desktop/Form.h"
#include "desktop/WindowSystem.h"

TKwIniForm::TKwIniForm(TForm *owner)
    : TKwIniComponent(owner)
{
    setHandledClass(&TForm::staticMetaObject);
    setStoredComponent(owner);
    m_prefLeft = AddSimpleProperty(QStringLiteral("Left"), true, true);
    m_prefTop = AddSimpleProperty(QStringLiteral("Top"), true, true);
    m_prefWidth = AddSimpleProperty(QStringLiteral("Width"), true, true);
    m_prefHeight = AddSimpleProperty(QStringLiteral("Height"), true, true);
    m_prefCaption = AddSimpleProperty(QStringLiteral("Caption"), false, false);
    m_prefCtl3D = AddSimpleProperty(QStringLiteral("Ctl3D"), false, false);
    m_prefPosition = AddSimpleProperty(QStringLiteral("Position"), false, false);
    m_prefFont = AddFontProperty(QStringLiteral("Font"), &TKwIniForm::formFont, &TKwIniForm::setFormFont);
    // On Wayland itself a program can neither place its windows nor learn
    // where they are: Qt reports 0,0 (sway) or the frame's offset (-3,-30 on
    // mutter), which a later start on X11 would put off the screen. The file
    // keeps the place the window had where it could be known.
    if (WindowSystem::isNativeWayland()) {
        for (TKwIniSimpleProperty *property : {m_prefLeft, m_prefTop}) {
            property->setStorePref(false);
            property->setRecallPref(false);
        }
    }
}

QFont TKwIniForm::formFont(QObject *component)
{
    const auto *form = qobject_cast<TForm *>(component);
    return form ? form->font() : QFont();
}

void TKwIniForm::setFormFont(QObject *component, const QFont &font)
{
    if (auto *form = qobject_cast<TForm *>(component))
        form->setFont(font);
}

void TKwIniForm::StorePositionAndFontOnly()
{
    for (TKwIniSimpleProperty *property : {m_prefWidth, m_prefHeight, m_prefCaption, m_prefCtl3D, m_prefPosition}) {
        property->setStorePref(false);
        property->setRecallPref(false);
    }
}
