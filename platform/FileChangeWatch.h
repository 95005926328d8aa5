#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when a file is changed on disk by someone else: an editor, a sync
// tool, another program. The program says which state of the file is its
// own (acknowledge(), after each of its reads and writes); any other state
// the file reaches is announced once it has settled.
//
// Both the file and its folder are watched: a file saved whole, by renaming a
// new file over it (as this program and most editors save), is a new file
// that a watch on the old one alone would not follow.
class FileChangeWatch final : public QObject
{
    Q_OBJECT

public:
    explicit FileChangeWatch(const QString &path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }

    // The file as it is now is the program's own.
    void acknowledge();
    // Whether the file differs from the state acknowledged last.
    bool isChangedElsewhere() const;

    // How long the file must stay still before a change is announced: a
    // program writing it in several steps is not interrupted half way.
    static constexpr int SettleMSecs = 300;
    // How long a file stays as it is before it is taken to be meant so, even
    // when it reads like one caught half-written (empty, cut short, fewer
    // sections): a writer that truncates the file, pauses and writes it
    // again must not be taken at its word in between. The change is
    // announced once more when this time has passed.
    static constexpr int SteadyMSecs = 3000;

    // How still the file has been since it last changed: changing (or a
    // change not yet settled), settled, or steady.
    enum class Stillness { Changing, Settled, Steady };
    Stillness stillness() const;
    // For the end of the program, when no event comes any more: looks at the
    // file for at most `mostMSecs` until it has stayed still for
    // SettleMSecs; whether it did.
    bool waitUntilSettled(int mostMSecs);
    // Whether the file ends in the middle of a line, as one does while a
    // writer has not finished it.
    bool endsMidLine() const;

Q_SIGNALS:
    // The file has changed since it was acknowledged, and not by the program.
    void changedElsewhere();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNSecs = 0;
        qint64 changedNSecs = 0;
        bool operator==(const Stamp &other) const;
    };
    Stamp stampNow() const;
    void watch();
    void somethingChanged();
    void settled();
    void becameSteady();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_steadyTimer;
    Stamp m_known;
    // The file as last seen changing, and whether it has stayed so for
    // SteadyMSecs since.
    Stamp m_lastSeen;
    bool m_steady = true;
};
