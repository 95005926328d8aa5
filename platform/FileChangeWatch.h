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

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_known;
};
