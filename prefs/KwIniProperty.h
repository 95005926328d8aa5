#pragma once

#include "KwIniComponent.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

class TKwIniFormSource;

// Ties one property of a stored component's StoredComponent to a key of the
// preference source, in one section. The stored component owns it and calls
// Recall during its load cycle and Store during its save cycle; the value goes
// through the stored component's form source.
class TKwIniProperty
{
    Q_GADGET
    Q_PROPERTY(bool ParentSection READ ParentSection WRITE setParentSection)
    Q_PROPERTY(QString Section READ Section WRITE setSection)
    Q_PROPERTY(QString Identifier READ Identifier WRITE setIdentifier)

public:
    enum TValueKind { vkNone, vkOrdinal, vkString, vkFont };
    Q_ENUM(TValueKind)

    explicit TKwIniProperty(TKwIniComponent *component);
    virtual ~TKwIniProperty();
    Q_DISABLE_COPY_MOVE(TKwIniProperty)

    // Use the stored component's IniSection.
    bool ParentSection() const { return m_parentSection; }
    void setParentSection(bool parentSection);

    // The property's own section, used while ParentSection is false. Setting
    // a text also sets ParentSection to whether the text is empty. Reads as
    // empty while the parent's section is in use.
    QString Section() const;
    void setSection(const QString &section);

    // The key (for a font, the first part of its keys).
    const QString &Identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);

    bool StorePref() const { return m_storePref; }
    void setStorePref(bool storePref);
    bool RecallPref() const { return m_recallPref; }
    void setRecallPref(bool recallPref);

    TValueKind ValueKind() const { return m_valueKind; }
    // The property stored; it stays what it was at creation.
    const QString &PropertyName() const { return m_propertyName; }
    TKwIniComponent *IniComponent() const { return m_iniComponent; }

    QString EffectiveSection() const;

    virtual QString valueText() const = 0;
    virtual void setValueText(const QString &text) = 0;
    virtual void Recall() = 0;
    virtual void Store() = 0;
    // The keys Store writes, in its section.
    virtual QStringList StoredKeys() const = 0;

protected:
    // The stored component's form source; message 4 when there is none.
    TKwIniFormSource &formSource() const;

    TValueKind m_valueKind = vkNone;
    QString m_propertyName;
    QString m_identifier;

private:
    bool m_parentSection = true;
    QString m_section;
    bool m_storePref = true;
    bool m_recallPref = true;
    TKwIniComponent *m_iniComponent;
};

// A published property of an ordinal kind (integers of up to 32 bits,
// characters, enumerations, booleans, flags) or a string, found by name in the
// stored component's HandledClass without regard to letter case, the class
// first, then its ancestors. One key: WriteInteger / ReadInteger for ordinals,
// WriteString / ReadString for strings.
//
// An ordinal travels as a 32-bit integer and is narrowed to the property's
// width when it is set. What the file may hold beyond a property's members is
// brought back into them: an enumeration takes its nearest member, a boolean
// is true for anything but 0, and flags keep only their defined members.
class TKwIniSimpleProperty : public TKwIniProperty
{
    Q_GADGET
    Q_PROPERTY(bool StorePref READ StorePref WRITE setStorePref)
    Q_PROPERTY(bool RecallPref READ RecallPref WRITE setRecallPref)

public:
    TKwIniSimpleProperty(TKwIniComponent *component, const QString &name);

    const QMetaProperty &PropInfo() const { return m_propInfo; }

    // An ordinal as decimal text, a string unchanged.
    QString valueText() const override;
    // Decimal text for an ordinal (anything else raises EConvertError); any
    // text for a string.
    void setValueText(const QString &text) override;

    void Recall() override;
    void Store() override;
    QStringList StoredKeys() const override;

private:
    QObject *storedObject() const;
    qint32 ordinalValue(const QObject *object) const;
    void setOrdinalValue(QObject *object, qint32 value) const;

    QMetaProperty m_propInfo;
};

// A font, reached through a getter and a setter; six keys: Identifier followed
// by ".Name", ".Size" (points), ".Bold", ".Italic", ".Underline" and
// ".StrikeOut" (read as ".Strikeout", the same key in a file that ignores
// letter case). Its six flags alone decide what is written and read. A size
// is recalled only from MinimumPointSize to MaximumPointSize points; outside
// that range the font keeps the size it had.
class TKwIniFontProperty : public TKwIniProperty
{
    Q_GADGET
    Q_PROPERTY(bool StoreFont READ StoreFont WRITE setStoreFont)
    Q_PROPERTY(bool StoreSize READ StoreSize WRITE setStoreSize)
    Q_PROPERTY(bool StoreStyle READ StoreStyle WRITE setStoreStyle)
    Q_PROPERTY(bool RecallFont READ RecallFont WRITE setRecallFont)
    Q_PROPERTY(bool RecallSize READ RecallSize WRITE setRecallSize)
    Q_PROPERTY(bool RecallStyle READ RecallStyle WRITE setRecallStyle)

public:
    static constexpr int MinimumPointSize = 6;
    static constexpr int MaximumPointSize = 72;

    TKwIniFontProperty(TKwIniComponent *component, const QString &name, TFontGetter getFont, TFontSetter setFont);

    const TFontGetter &fontGetter() const { return m_getFont; }
    const TFontSetter &fontSetter() const { return m_setFont; }

    bool StoreFont() const { return m_storeFont; }
    void setStoreFont(bool on) { m_storeFont = on; }
    bool StoreSize() const { return m_storeSize; }
    void setStoreSize(bool on) { m_storeSize = on; }
    bool StoreStyle() const { return m_storeStyle; }
    void setStoreStyle(bool on) { m_storeStyle = on; }
    bool RecallFont() const { return m_recallFont; }
    void setRecallFont(bool on) { m_recallFont = on; }
    bool RecallSize() const { return m_recallSize; }
    void setRecallSize(bool on) { m_recallSize = on; }
    bool RecallStyle() const { return m_recallStyle; }
    void setRecallStyle(bool on) { m_recallStyle = on; }

    // A font has no single text.
    QString valueText() const override { return {}; }
    void setValueText(const QString &) override {}

    void Recall() override;
    void Store() override;
    QStringList StoredKeys() const override;

private:
    QObject *storedObject() const;

    TFontGetter m_getFont;
    TFontSetter m_setFont;
    bool m_storeFont = true;
    bool m_storeSize = true;
    bool m_storeStyle = true;
    bool m_recallFont = true;
    bool m_recallSize = true;
    bool m_recallStyle = true;
};
