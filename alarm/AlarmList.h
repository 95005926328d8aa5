#pragma once

#include "platform/DateTime.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TAlarmSetting;

// One row of the alarm list as the engine reads it: the record and whether
// its check mark (enabled) is set.
struct AlarmListEntry
{
    TAlarmSetting *alarm = nullptr;
    bool checked = false;
};

// The alarm list: every alarm of the program, each with the line that
// describes it and its check mark, which enables it. The list owns the
// records. The preferences dialog edits it and shows it; the alarm engine
// reads it every second.
//
// The rows stand in the alphabetical order of their texts as they were when
// each alarm was added: an alarm added later lands at its sorted place,
// while a row whose text is replaced keeps its place.
class AlarmList final : public QObject
{
    Q_OBJECT

public:
    explicit AlarmList(QObject *parent = nullptr);
    ~AlarmList() override;
    Q_DISABLE_COPY_MOVE(AlarmList)

    int count() const { return int(m_rows.size()); }
    TAlarmSetting *alarmAt(int row) const;
    QString textAt(int row) const;
    bool isChecked(int row) const;
    // The row of that record, or -1.
    int rowOf(const TAlarmSetting *alarm) const;

    // Adds the alarm with its description at its sorted place, after any
    // rows with an equal text; returns the row.
    int add(std::unique_ptr<TAlarmSetting> alarm, bool checked);
    // Adds many at once, each where add() would have put it had they been
    // added one after the other in this order; rowInserted is sent for each,
    // in the order of their rows. A settings file of ten thousand alarms is
    // read this way: one by one, each insertion would move the rows after it.
    struct NewAlarm
    {
        std::unique_ptr<TAlarmSetting> alarm;
        bool checked = false;
    };
    void addMany(std::vector<NewAlarm> alarms);
    // Deletes the row and its record.
    void remove(int row);
    // A row taken out of the list with its record, check mark and place, as
    // Remove leaves it for Undo: the record keeps its schedule (next firing,
    // snooze) while it is out.
    struct TakenRow
    {
        std::unique_ptr<TAlarmSetting> alarm;
        bool checked = false;
        int row = -1;
    };
    // Takes the row out of the list as remove() does, but hands over its
    // record instead of deleting it.
    TakenRow take(int row);
    // Puts a taken row back at its place (at the end, should the list have
    // grown shorter since), its text made afresh; returns the row.
    int putBack(TakenRow taken);
    void setChecked(int row, bool checked);
    // Replaces the row's text; the row stays where it is.
    void setText(int row, const QString &text);
    // The row's text made afresh from its alarm, whose next firing or
    // settings have changed. A row's text is its alarm's description as of
    // the moment it is made (TAlarmSetting::DescribeAsOf). textChanged is
    // sent even when the text stays the same: what a list shows of the row
    // beside its text (the message of an alarm that fires once a day) may
    // have changed.
    void renewText(int row);
    // Makes afresh the texts that name a firing that has passed by `now`:
    // the texts of one-time alarms whose recorded next firing was not moved
    // on (unchecked ones), so that no day already past is shown.
    void renewPastTexts(TDateTime now);

    // The rows as the choice of the next alarm reads them, in list order;
    // valid until a row is added or removed or a check mark changes.
    const std::vector<AlarmListEntry> &entries() const;

    // The order of the texts: alphabetical, without regard to case.
    static bool sortsBefore(const QString &a, const QString &b);

Q_SIGNALS:
    void rowInserted(int row);
    // Sent while the row and its record are still there.
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void checkChanged(int row);
    void textChanged(int row);

private:
    struct Row
    {
        std::unique_ptr<TAlarmSetting> alarm;
        QString text;
        bool checked = false;
        // The firing the text names; -1 where it names none.
        TDateTime describedDue = -1;
    };

    // A row for the alarm, its text its description as of `now`.
    static Row describedRow(std::unique_ptr<TAlarmSetting> alarm, bool checked, TDateTime now);

    std::vector<Row> m_rows;
    // A copy of the records and check marks for entries(): the clock reads
    // them every second, and copying thousands of rows for each reading
    // would cost more than the rest of a tick.
    mutable std::vector<AlarmListEntry> m_entries;
    mutable bool m_entriesStale = true;
};
