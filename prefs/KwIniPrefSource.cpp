/*
 * Keeps the Active flag in step with Open and Close, and brackets a cycle by saving that flag in
 * StartIni and putting it back in FinishIni.
 */
#include "KwIniPrefSource.h"

#include "IniError.h"

TKwIniPrefSource::TKwIniPrefSource(QObject *owner)
    : QObject(owner)
{
}

TKwIniPrefSource::~TKwIniPrefSource() = default;

void TKwIniPrefSource::setActive(bool active)
{
    if (m_reading) {
        m_streamedActive = active;
        return;
    }
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        Open();
    else
        Close();
}

void TKwIniPrefSource::EnsureActive()
{
    setActive(m_active || m_autoActive);
    IniAssert(m_active, imNotActive);
}

void TKwIniPrefSource::StartIni()
{
    m_savedActive = m_active;
    EnsureActive();
    // Called through a copy, so the handler may replace m_onStartIni while it runs.
    if (const TNotifyEvent handler = m_onStartIni)
        handler(this);
}

void TKwIniPrefSource::FinishIni()
{
    if (const TNotifyEvent handler = m_onFinishIni)
        handler(this);
    // Comes after the handler, which can still use the open source.
    setActive(m_savedActive);
}

void TKwIniPrefSource::BeginUpdate()
{
}

void TKwIniPrefSource::EndUpdate()
{
}

void TKwIniPrefSource::Loaded()
{
    m_reading = false;
    if (m_streamedActive)
        setActive(true);
}
