#pragma once

#include "KwIniEvents.h"

#include "platform/PreferenceAccess.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TKwIniFormSource;
class TKwIniProperty;
class TKwIniSimpleProperty;
class TKwIniFontProperty;

// How a font property reaches the font of a stored component: a getter and a
// setter, since a widget's font is a value and is changed by setting it anew.
using TFontGetter = std::function<QFont(QObject *component)>;
using TFontSetter = std::function<void(QObject *component, const QFont &font)>;

// Remembers chosen properties of one other component, its StoredComponent,
// under one INI section. It owns its stored properties (one per remembered
// property, read and written in the order they were added) and is linked to a
// form source, which calls LoadPrefs and SavePrefs during the window's cycles.
//
// A stored component created on an owner that already holds a form source
// with AutoLink set links itself to it (to the last such form source).
class TKwIniComponent : public QObject, public TKwIniCycleEvents
{
    Q_OBJECT

public:
    explicit TKwIniComponent(QObject *owner = nullptr);
    // Frees the stored properties and unlinks from the form source.
    ~TKwIniComponent() override;

    // The section of every stored property whose ParentSection is set; an
    // empty text is an empty section name.
    const QString &IniSection() const { return m_iniSection; }
    void setIniSection(const QString &section);

    // Not owned. Setting it unlinks from the old form source and links to the
    // new one; a form source that is destroyed leaves none.
    TKwIniFormSource *IniSource() const { return m_iniSource; }
    void setIniSource(TKwIniFormSource *source);

    // The component whose properties are stored. Only a component this one
    // handles (or none) is taken; anything else is ignored.
    QObject *StoredComponent() const { return m_storedComponent; }
    void setStoredComponent(QObject *component);

    // The class, with its descendants, that this component can store.
    const QMetaObject *HandledClass() const { return m_handledClass; }

    // Stores every component of the owner that it handles, one after the
    // other, all under the same section and keys. Turning it on forgets the
    // StoredComponent.
    bool FormWide() const { return m_formWide; }
    void setFormWide(bool formWide);

    QList<TKwIniProperty *> Properties() const;

    // The values of every key the stored properties write, as the source
    // holds them now: a text that changes when someone else changes them.
    QString StoredText(PreferenceAccess &source) const;

    virtual bool HandlesComponent(QObject *component) const;

    // Called by the form source for each linked component: one cycle for the
    // StoredComponent (none: nothing, silently), or with FormWide one for each
    // handled component of the owner.
    virtual void LoadPrefs();
    virtual void SavePrefs();

    // One cycle for the StoredComponent, with its veto, before and after
    // events; message 12 when there is none.
    void LoadComponent();
    void SaveComponent();

    // Stored properties, owned by this component. A simple property raises
    // message 9 or 10 when the handled class has no such property or one of a
    // kind it cannot store.
    TKwIniSimpleProperty *AddSimpleProperty(const QString &name, bool storePref, bool recallPref);
    TKwIniFontProperty *AddFontProperty(const QString &name, TFontGetter getFont, TFontSetter setFont);

protected:
    void setHandledClass(const QMetaObject *handledClass) { m_handledClass = handledClass; }

private:
    void forEachStored(void (TKwIniComponent::*cycle)());
    void forEachProperty(void (TKwIniProperty::*step)());

    QString m_iniSection;
    QPointer<TKwIniFormSource> m_iniSource;
    QPointer<QObject> m_storedComponent;
    const QMetaObject *m_handledClass = nullptr;
    bool m_formWide = false;
    std::vector<std::unique_ptr<TKwIniProperty>> m_properties;
};
