/*
 * Links a component to a form source and runs load and save cycles over its stored properties.
 * LoadPrefs and SavePrefs hand their cycle to forEachStored, which settles the target: the one
 * stored component or, form-wide, each handled child of the parent in turn. The cycle raises its
 * events and calls Recall or Store on the properties in list order. The target travels in
 * m_storedComponent, so it has to be set before a cycle starts.
 */
#include "KwIniComponent.h"

#include "IniError.h"
#include "KwIniFormSource.h"
#include "KwIniProperty.h"

TKwIniComponent::TKwIniComponent(QObject *owner)
    : QObject(owner)
{
    if (!owner)
        return;
    const QObjectList siblings = owner->children();
    for (QObject *sibling : siblings) {
        auto *formSource = qobject_cast<TKwIniFormSource *>(sibling);
        if (formSource && formSource->AutoLink())
            setIniSource(formSource);
    }
}

TKwIniComponent::~TKwIniComponent()
{
    m_properties.clear();
    // The form source's list holds guarded pointers, which ~QObject would set to null without
    // removing the entry. Unlinking here, while the pointer still matches, takes the entry out.
    setIniSource(nullptr);
}

void TKwIniComponent::setIniSection(const QString &section)
{
    if (section != m_iniSection)
        m_iniSection = section;
}

void TKwIniComponent::setIniSource(TKwIniFormSource *source)
{
    // AddLink appends without looking for duplicates; this return keeps a repeated assignment from
    // linking the component twice and running its cycle twice per load.
    if (source == m_iniSource)
        return;
    if (m_iniSource)
        m_iniSource->RemoveLink(this);
    m_iniSource = source;
    if (source)
        source->AddLink(this);
}

void TKwIniComponent::setStoredComponent(QObject *component)
{
    if (component != m_storedComponent && (!component || HandlesComponent(component)))
        m_storedComponent = component;
}

void TKwIniComponent::setFormWide(bool formWide)
{
    if (formWide == m_formWide)
        return;
    m_formWide = formWide;
    if (formWide)
        setStoredComponent(nullptr);
}

QList<TKwIniProperty *> TKwIniComponent::Properties() const
{
    QList<TKwIniProperty *> properties;
    properties.reserve(qsizetype(m_properties.size()));
    for (const auto &property : m_properties)
        properties.append(property.get());
    return properties;
}

bool TKwIniComponent::HandlesComponent(QObject *component) const
{
    // Until setHandledClass has been called nothing is handled, so a subclass must call it before
    // setStoredComponent, which would otherwise ignore the component.
    return m_handledClass && component && component->metaObject()->inherits(m_handledClass);
}

void TKwIniComponent::forEachStored(void (TKwIniComponent::*cycle)())
{
    if (!m_formWide) {
        if (m_storedComponent)
            (this->*cycle)();
        return;
    }
    if (!parent())
        return;
    // The owner's components as they are now; one destroyed by a handler on
    // the way is skipped.
    const QObjectList children = parent()->children();
    QList<QPointer<QObject>> components(children.cbegin(), children.cend());
    for (const QPointer<QObject> &component : components) {
        if (component && HandlesComponent(component)) {
            // The cycle takes its target from this field, which still names the last handled
            // component after the walk.
            setStoredComponent(component);
            (this->*cycle)();
        }
    }
}

void TKwIniComponent::LoadPrefs()
{
    forEachStored(&TKwIniComponent::LoadComponent);
}

void TKwIniComponent::SavePrefs()
{
    forEachStored(&TKwIniComponent::SaveComponent);
}

void TKwIniComponent::LoadComponent()
{
    // Raised before the veto is asked, so no handler runs without a component.
    IniAssert(!m_storedComponent.isNull(), imNoComponent);
    runCycle(this, CheckLoad(), BeforeLoad(), AfterLoad(), [this] { forEachProperty(&TKwIniProperty::Recall); });
}

void TKwIniComponent::SaveComponent()
{
    IniAssert(!m_storedComponent.isNull(), imNoComponent);
    runCycle(this, CheckSave(), BeforeSave(), AfterSave(), [this] { forEachProperty(&TKwIniProperty::Store); });
}

// Gives one line per key, such as "Main/Left=40" for key Left in section Main. A key the source
// lacks reads as empty and looks the same as one holding an empty text.
QString TKwIniComponent::StoredText(PreferenceAccess &source) const
{
    QString text;
    for (const auto &property : m_properties) {
        const QString section = property->EffectiveSection();
        for (const QString &key : property->StoredKeys()) {
            text += section + QLatin1Char('/') + key + QLatin1Char('=')
                    + source.ReadString(section, key, QString()) + QLatin1Char('\n');
        }
    }
    return text;
}

void TKwIniComponent::forEachProperty(void (TKwIniProperty::*step)())
{
    // The count is taken once; a property removed on the way ends the walk.
    const size_t count = m_properties.size();
    // Indexing stays valid if a step adds a property and the vector reallocates; the added one
    // waits for the next walk.
    for (size_t i = 0; i < count && i < m_properties.size(); ++i)
        (m_properties[i].get()->*step)();
}

TKwIniSimpleProperty *TKwIniComponent::AddSimpleProperty(const QString &name, bool storePref, bool recallPref)
{
    auto property = std::make_unique<TKwIniSimpleProperty>(this, name);
    property->setStorePref(storePref);
    property->setRecallPref(recallPref);
    // The property joins the list only once it is complete, so an error raised while making it
    // leaves the list unchanged.
    m_properties.push_back(std::move(property));
    // This pointer survives later additions: a growing vector moves the unique_ptrs, not the
    // properties they own.
    return static_cast<TKwIniSimpleProperty *>(m_properties.back().get());
}

TKwIniFontProperty *TKwIniComponent::AddFontProperty(const QString &name, TFontGetter getFont, TFontSetter setFont)
{
    m_properties.push_back(std::make_unique<TKwIniFontProperty>(this, name, std::move(getFont), std::move(setFont)));
    return static_cast<TKwIniFontProperty *>(m_properties.back().get());
}
