#include "KwIniForm.h"

#include "KwIniProperty.h"

#include "desktop/Form.h"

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
