#pragma once

#include "platform/Form.h"

#include <memory>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class TAlarmSetting;
class TRadioGroup;

// The preferences dialog. It holds the alarm list (every alarm record of the
// program) and NextAlarm, and its radio groups and check boxes are the live
// store of the clock options that the clock window reads every second.
class TSettings : public TForm
{
    Q_OBJECT

public:
    explicit TSettings(QWidget *parent = nullptr);
    ~TSettings() override;

    // The checked alarm due first, or nullptr; chosen by FindNextAlarm.
    TAlarmSetting *NextAlarm = nullptr;
    void FindNextAlarm();

    // The alarm list: each item carries one record, which the list owns, and a
    // check mark that enables it.
    int alarmCount() const;
    TAlarmSetting *alarmAt(int row) const;
    bool isAlarmChecked(int row) const;
    // Adds an item at its sorted place; returns its row.
    int addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked);

    // Controls that other windows read.
    QListWidget *AlarmList = nullptr;
    TRadioGroup *ApplicationCaptionRG = nullptr;  // "Taskbar" caption mode
    TRadioGroup *WindowCaptionRG = nullptr;       // "Window" caption mode
    QCheckBox *CB_AlarmInFront = nullptr;
    QCheckBox *CB_Agressive = nullptr;
    QCheckBox *CB_MinToTray = nullptr;
};
