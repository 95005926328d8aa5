#include "KwIniFormSource.h"

#include "IniError.h"
#include "KwIniComponent.h"

#include "desktop/MessageBox.h"

namespace {

// Keeps a run of the preference source open for a whole cycle. A cycle cut
// short by an error still ends the run (keeping what was written, as the same
// writes outside a run would have been kept); its own failure to write is not
// reported then, since the first error is the one the user hears of.
class UpdateRun
{
public:
    explicit UpdateRun(TKwIniPrefSource *source)
        : m_source(source)
    {
        m_source->BeginUpdate();
    }
    ~UpdateRun()
    {
        if (m_open && m_source) {
            try {
                m_source->EndUpdate();
            } catch (...) {
            }
        }
    }
    Q_DISABLE_COPY_MOVE(UpdateRun)

    void finish()
    {
        m_open = false;
        if (m_source)
            m_source->EndUpdate();
    }

private:
    QPointer<TKwIniPrefSource> m_source;
    bool m_open = true;
};

} // namespace

TKwIniFormSource::TKwIniFormSource(QObject *owner)
    : QObject(owner)
{
}

TKwIniFormSource::~TKwIniFormSource()
{
    try {
        unlinkAll();
    } catch (const EIniError &error) {
        MessageBox::showError(error.Message());
    }
    // Whatever the checks found, no component keeps this form source.
    const QList<TKwIniComponent *> rest = LinkedComponents();
    for (TKwIniComponent *component : rest) {
        if (component && component->IniSource() == this)
            component->setIniSource(nullptr);
    }
    m_linked.clear();
}

void TKwIniFormSource::unlinkAll()
{
    for (qsizetype i = m_linked.size() - 1; i >= 0; --i) {
        if (i >= m_linked.size())
            continue;
        TKwIniComponent *component = m_linked.at(i);
        if (!component)
            continue;
        IniAssertFmt(component->IniSource() == this, imInternalAssertion,
                     {tr("Linked IniComponent %1 incorrectly linked").arg(component->objectName())});
        component->setIniSource(nullptr);
    }
    IniAssertFmt(m_linked.isEmpty(), imInternalAssertion,
                 {tr("Linked IniComponent did not respond to Removal message")});
}

void TKwIniFormSource::setAutoLink(bool autoLink)
{
    if (autoLink == m_autoLink)
        return;
    m_autoLink = autoLink;
    if (!autoLink || !parent())
        return;
    const QObjectList siblings = parent()->children();
    for (QObject *sibling : siblings) {
        auto *component = qobject_cast<TKwIniComponent *>(sibling);
        if (component && !component->IniSource())
            component->setIniSource(this);
    }
}

void TKwIniFormSource::setPrefSource(TKwIniPrefSource *source)
{
    if (source != m_prefSource)
        m_prefSource = source;
}

TKwIniPrefSource &TKwIniFormSource::assignedPrefSource() const
{
    IniAssert(!m_prefSource.isNull(), imNoPrefSource);
    return *m_prefSource;
}

void TKwIniFormSource::Load()
{
    runLinkedCycle(CheckLoad(), BeforeLoad(), AfterLoad(), &TKwIniComponent::LoadPrefs);
}

void TKwIniFormSource::Save()
{
    runLinkedCycle(CheckSave(), BeforeSave(), AfterSave(), &TKwIniComponent::SavePrefs);
}

void TKwIniFormSource::runLinkedCycle(const TAuthoriseEvent &checkEvent, const TNotifyEvent &beforeEvent,
                                      const TNotifyEvent &afterEvent, void (TKwIniComponent::*prefs)())
{
    // The window's handlers are taken as they are when the cycle starts: a
    // handler may replace itself.
    const TAuthoriseEvent check = checkEvent;
    const TNotifyEvent before = beforeEvent;
    const TNotifyEvent after = afterEvent;

    UpdateRun run(&assignedPrefSource());
    runCycle(this, check, before, after, [this, prefs] {
        assignedPrefSource().StartIni();
        const qsizetype count = m_linked.size();
        for (qsizetype i = 0; i < count && i < m_linked.size(); ++i) {
            if (TKwIniComponent *component = m_linked.at(i))
                (component->*prefs)();
        }
        assignedPrefSource().FinishIni();
    });
    run.finish();
}

PreferenceAccess &TKwIniFormSource::forwardTarget()
{
    return assignedPrefSource();
}

QList<TKwIniComponent *> TKwIniFormSource::LinkedComponents() const
{
    QList<TKwIniComponent *> components;
    components.reserve(m_linked.size());
    for (const QPointer<TKwIniComponent> &component : m_linked)
        components.append(component.data());
    return components;
}

void TKwIniFormSource::AddLink(TKwIniComponent *component)
{
    m_linked.append(component);
}

void TKwIniFormSource::RemoveLink(TKwIniComponent *component)
{
    m_linked.removeOne(component);
}
