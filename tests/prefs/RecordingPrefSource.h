/*
 * Stands in for a settings file in tests: values live in a hash, and storage calls leave a line in
 * a log that the test owns. The typed reads and writes go through read() and write(), which call
 * EnsureActive() before logging, so a call refused there leaves no trace. Since event handlers can
 * append to the same log, a test can compare the order of events and storage calls in one list.
 */
#pragma once

#include "prefs/KwIniPrefSource.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

// A preference source that keeps its values in memory, with section and key
// matched without regard to case as in the settings file, and writes every
// call made to it into a log shared with the rest of a test's fixture:
// "ReadInteger Clock/Left", "WriteString Settings/Font.Name=Arial",
// "Open", "Close", "StartIni", "FinishIni", "BeginUpdate", "EndUpdate".
class RecordingPrefSource : public TKwIniPrefSource
{
public:
    explicit RecordingPrefSource(QStringList &log, QObject *owner = nullptr)
        : TKwIniPrefSource(owner), m_log(log)
    {
        setOnStartIni([this](QObject *) { m_log << QStringLiteral("StartIni"); });
        setOnFinishIni([this](QObject *) { m_log << QStringLiteral("FinishIni"); });
    }

    // Values by "section/key", as text.
    void put(const QString &section, const QString &key, const QString &text)
    {
        m_values.insert(id(section, key), text);
    }
    // Like put() and text(), this looks at the hash directly: no activity check, no log entry.
    bool has(const QString &section, const QString &key) const { return m_values.contains(id(section, key)); }
    QString text(const QString &section, const QString &key) const { return m_values.value(id(section, key)); }

    // Called before every write; may raise to stand for a failing file.
    std::function<void(const QString &section, const QString &key)> beforeWrite;

    void WriteBool(const QString &s, const QString &i, bool v) override { write("WriteBool", s, i, v ? "1" : "0"); }
    bool ReadBool(const QString &s, const QString &i, bool d) override
    {
        // Stored text counts as true only if it converts to a number other than zero: "1" gives
        // true, while "true" fails toInt() and gives false, whatever `d` is. `d` matters just for
        // a missing key.
        return read("ReadBool", s, i).value_or(d ? "1" : "0").toInt() != 0;
    }
    void WriteInteger(const QString &s, const QString &i, qint32 v) override
    {
        write("WriteInteger", s, i, QString::number(v));
    }
    qint32 ReadInteger(const QString &s, const QString &i, qint32 d) override
    {
        bool ok = false;
        const qint32 value = read("ReadInteger", s, i).value_or(QString()).toInt(&ok);
        // A missing key becomes an empty string, which fails to convert just as "abc" does, so
        // both end in `d`; a stored "0" converts and is returned.
        return ok ? value : d;
    }
    void WriteString(const QString &s, const QString &i, const QString &v) override { write("WriteString", s, i, v); }
    QString ReadString(const QString &s, const QString &i, const QString &d) override
    {
        return read("ReadString", s, i).value_or(d);
    }

    bool SectionExists(const QString &s) override
    {
        EnsureActive();
        m_log << QStringLiteral("SectionExists %1").arg(s);
        // The slash keeps "Clock" from matching a key such as "clocks/left"; the folding repeats
        // what id() did to the stored keys.
        const QString prefix = (s + QLatin1Char('/')).toCaseFolded();
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (it.key().startsWith(prefix))
                return true;
        }
        return false;
    }

    QStringList ReadSections() override
    {
        EnsureActive();
        m_log << QStringLiteral("ReadSections");
        QStringList sections;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            // Names come back case-folded, as the keys are stored, and in the hash's unspecified
            // order.
            const QString section = it.key().section(QLatin1Char('/'), 0, 0);
            if (!sections.contains(section))
                sections << section;
        }
        return sections;
    }

    void BeginUpdate() override { m_log << QStringLiteral("BeginUpdate"); }
    void EndUpdate() override { m_log << QStringLiteral("EndUpdate"); }

protected:
    void Open() override { m_log << QStringLiteral("Open"); }
    void Close() override { m_log << QStringLiteral("Close"); }

private:
    static QString id(const QString &section, const QString &key)
    {
        return (section + QLatin1Char('/') + key).toCaseFolded();
    }

    std::optional<QString> read(const char *op, const QString &s, const QString &i)
    {
        EnsureActive();
        m_log << QStringLiteral("%1 %2/%3").arg(QLatin1String(op), s, i);
        const auto it = m_values.constFind(id(s, i));
        return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }

    void write(const char *op, const QString &s, const QString &i, const QString &v)
    {
        EnsureActive();
        // The hook runs before the log and the hash are touched, so when it throws, the write
        // leaves neither an entry nor a value.
        if (beforeWrite)
            beforeWrite(s, i);
        m_log << QStringLiteral("%1 %2/%3=%4").arg(QLatin1String(op), s, i, v);
        m_values.insert(id(s, i), v);
    }

    // Held by reference, so the list must outlive this source.
    QStringList &m_log;
    QHash<QString, QString> m_values;
};
