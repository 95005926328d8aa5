#pragma once

#include <QCoreApplication>
#include <QString>

// Starting the program with the desktop session, by the XDG autostart
// convention: a desktop entry named restiq-alarm.desktop in the autostart
// folder of the user's configuration folder ($XDG_CONFIG_HOME/autostart).
// The entry itself is the setting: whether the program starts at login is
// read from it, never stored anywhere else, so a desktop's own session
// settings that remove or hide the entry are seen at once.
class AutostartEntry
{
    Q_DECLARE_TR_FUNCTIONS(AutostartEntry)

public:
    // program: the executable the entry starts, as an absolute path; by
    // default the running program. name: the entry's Name.
    explicit AutostartEntry(const QString &name, const QString &program = QString());

    // $XDG_CONFIG_HOME/autostart/restiq-alarm.desktop
    static QString path();

    // True when the entry exists, starts this program and is not hidden
    // (Hidden=true is how a desktop switches an autostart entry off).
    bool isEnabled() const;

    // Writes the entry (atomically, so a failed write leaves the old one) or
    // removes it. A failure raises the program's error with the reason; so
    // does a program no entry can start, and nothing is written then.
    void setEnabled(bool enabled) const;
    // Why no desktop could start the program from an entry; empty when one
    // can.
    static QString whyNoEntryCanStart(const QString &program);

    // The entry's text, and the Exec value that starts the program: the path
    // quoted and escaped by the desktop-entry rules, so any path works.
    QString text() const;
    static QString execValue(const QString &program);
    // The running program's file, as an absolute path; bytes of its path that
    // are not UTF-8 come through as U+FFFD, so whyNoEntryCanStart can tell.
    static QString runningProgram();

private:
    QString m_name;
    QString m_program;
};
