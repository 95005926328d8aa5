#pragma once

#include "KwIniComponent.h"
#include "KwIniFormSource.h"

class TForm;

// The stored component of a window: it remembers properties of the form that
// owns it. Eight stored properties are made at construction, in the order they
// are read and written: Left, Top, Width, Height (on), Caption, Ctl3D,
// Position (off) and the form's font (six keys under "Font").
class TKwIniForm : public TKwIniComponent
{
    Q_OBJECT
    Q_PROPERTY(QString IniSection READ IniSection WRITE setIniSection)
    Q_PROPERTY(TKwIniFormSource *IniSource READ IniSource WRITE setIniSource)
    Q_PROPERTY(bool FormWide READ FormWide WRITE setFormWide)

public:
    explicit TKwIniForm(TForm *owner);

    TKwIniSimpleProperty *PrefLeft() const { return m_prefLeft; }
    TKwIniSimpleProperty *PrefTop() const { return m_prefTop; }
    TKwIniSimpleProperty *PrefWidth() const { return m_prefWidth; }
    TKwIniSimpleProperty *PrefHeight() const { return m_prefHeight; }
    TKwIniSimpleProperty *PrefCaption() const { return m_prefCaption; }
    TKwIniSimpleProperty *PrefCtl3D() const { return m_prefCtl3D; }
    TKwIniSimpleProperty *PrefPosition() const { return m_prefPosition; }
    TKwIniFontProperty *PrefFont() const { return m_prefFont; }

    // The program's windows keep only their place on the screen and their
    // font: Width and Height are switched off as well.
    void StorePositionAndFontOnly();

    // The font of a stored form, and setting it.
    static QFont formFont(QObject *component);
    static void setFormFont(QObject *component, const QFont &font);

private:
    TKwIniSimpleProperty *m_prefLeft;
    TKwIniSimpleProperty *m_prefTop;
    TKwIniSimpleProperty *m_prefWidth;
    TKwIniSimpleProperty *m_prefHeight;
    TKwIniSimpleProperty *m_prefCaption;
    TKwIniSimpleProperty *m_prefCtl3D;
    TKwIniSimpleProperty *m_prefPosition;
    TKwIniFontProperty *m_prefFont;
};
