#pragma once

#include "alarm/NextAlarm.h"

#include <QListWidget>

#include <memory>
#include <vector>

class TAlarmSetting;

// The alarm list: a check list whose items each own one alarm record. The
// item text is the record's description as it was when the item was added or
// last saved; the check mark enables the alarm.
//
// A new item lands at its sorted place, but an item whose text is replaced
// keeps its place until the list is rebuilt. QListWidget's own sorting would
// move an edited item at once, so the list places its items itself.
class TAlarmListBox final : public QListWidget
{
    Q_OBJECT

public:
    explicit TAlarmListBox(QWidget *parent = nullptr);
    ~TAlarmListBox() override;

    // Adds an item with the record's description at its sorted place and
    // takes the record over; returns the item's row.
    int addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked);
    // Deletes the item and the record it owns.
    void removeAlarm(int row);

    TAlarmSetting *alarmAt(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // Replaces the item's text; the item stays where it is.
    void setItemText(int row, const QString &text);

    // The selected row, or -1.
    int selectedRow() const;
    // Selects a row (or none, for -1) as the program, not the user, does:
    // userSelected is not raised.
    void selectRow(int row);

    // The items in list order, as the choice of the next alarm reads them;
    // valid until the list or a check mark changes.
    const std::vector<AlarmListEntry> &entries() const;

    // The order of the item texts: alphabetical, without regard to case.
    static bool sortsBefore(const QString &a, const QString &b);

Q_SIGNALS:
    // The user clicked an item or moved the selection with the keyboard.
    void userSelected();
    // The user double-clicked the list or pressed Enter on it.
    void editRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_selectingByProgram = false;
    // A copy of the items' records and check marks for entries(), made again
    // after any change to the list's rows or check marks.
    mutable std::vector<AlarmListEntry> m_entries;
    mutable bool m_entriesStale = true;
};
