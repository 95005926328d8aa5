#pragma once

#include <QListWidget>

class AlarmList;
class TAlarmSetting;

// The alarm list as the dialog shows it: a check list with one item for each
// row of the alarm list, in its order, with its text and check mark. The
// items follow every change of the list, and a check mark the user sets or
// clears goes back into it.
//
// An alarm that fires once a day shows its message after its text, which
// names only its time: two such alarms would otherwise look alike.
class TAlarmListBox final : public QListWidget
{
    Q_OBJECT

public:
    explicit TAlarmListBox(AlarmList &alarms, QWidget *parent = nullptr);
    ~TAlarmListBox() override;

    AlarmList &alarms() const { return m_alarms; }
    TAlarmSetting *alarmAt(int row) const;

    // The selected row, or -1.
    int selectedRow() const;
    // Selects a row (or none, for -1) as the program, not the user, does:
    // userSelected is not raised.
    void selectRow(int row);

Q_SIGNALS:
    // The user clicked an item or moved the selection with the keyboard.
    void userSelected();
    // The user double-clicked the list or pressed Enter on it.
    void editRequested();
    // The user set or cleared an item's check mark.
    void checkToggledByUser(int row);
    // The user pressed the desktop's Undo keys (Ctrl+Z) on the list.
    void undoRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // An item whose text the list cannot show whole shows it whole in its
    // tooltip; one shown whole has none.
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void insertRow(int row);
    void removeRow(int row);
    void showCheck(int row);
    void showText(int row);
    // The row's text, and the message of an alarm that fires once a day.
    QString shownText(int row) const;
    void itemCheckChanged(QListWidgetItem *item);
    bool showsWhole(QListWidgetItem *item);

    AlarmList &m_alarms;
    bool m_selectingByProgram = false;
    // While the items follow the list, their changes are not the user's.
    bool m_following = false;
};
