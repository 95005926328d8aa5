#include "Settings.h"

#include "AlarmListBox.h"
#include "SpinEdit.h"
#include "TimePicker.h"

#include "alarm/AlarmSetting.h"
#include "platform/DataFiles.h"
#include "desktop/FileDialog.h"
#include "desktop/MessageBox.h"
#include "desktop/Sound.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The alarm editor: every field of the selected alarm in its own control,
// written back into the record by Save and thrown away by Revert and Cancel.

namespace {

// A group box whose caption is a check box sitting on the box's top edge, so
// that the check box visibly switches what the box holds.
class CheckCaptionFrame final : public QWidget
{
public:
    CheckCaptionFrame(QCheckBox *check, QGroupBox *box, QWidget *parent)
        : QWidget(parent)
        , m_check(check)
        , m_box(box)
    {
        m_check->setParent(this);
        m_box->setParent(this);
        // The check box hides the frame line behind its text.
        m_check->setAutoFillBackground(true);
        m_check->raise();
    }

    QSize sizeHint() const override { return withCaption(m_box->sizeHint()); }
    QSize minimumSizeHint() const override { return withCaption(m_box->minimumSizeHint()); }

    // The room the box's contents leave for the caption above them.
    int captionHeight() const { return m_check->sizeHint().height(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int offset = captionHeight() / 2;
        m_box->setGeometry(0, offset, width(), height() - offset);
        m_check->setGeometry(QRect(QPoint(8, 0), m_check->sizeHint()));
    }

private:
    QSize withCaption(QSize size) const
    {
        return {qMax(size.width(), m_check->sizeHint().width() + 16),
                size.height() + captionHeight() / 2};
    }

    QCheckBox *m_check;
    QGroupBox *m_box;
};

QCheckBox *makeCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    return check;
}

QLabel *makeLabel(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QToolButton *makeFlatButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

// A loudspeaker with sound waves, drawn rather than shipped.
QIcon loudspeakerIcon(const QColor &colour)
{
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath speaker;
    speaker.moveTo(1, 6);
    speaker.lineTo(4, 6);
    speaker.lineTo(8, 2);
    speaker.lineTo(8, 15);
    speaker.lineTo(4, 11);
    speaker.lineTo(1, 11);
    speaker.closeSubpath();
    painter.drawPath(speaker);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(6.5, 5.5, 5, 6), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(5.5, 3, 9, 11), -55 * 16, 110 * 16);
    painter.drawArc(QRectF(4.5, 0.5, 13, 16), -60 * 16, 120 * 16);
    return QIcon(pixmap);
}

// Sets a text the way the program's text fields take it: only a different
// text is a change and raises the field's change event.
void setTextOf(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void setTextOf(QPlainTextEdit *edit, const QString &text)
{
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

} // namespace

QWidget *TSettings::createAlarmDetailPage()
{
    auto *page = new QWidget(PC_Pages);
    page->setObjectName(QStringLiteral("TS_AlarmDetail"));
    page->setWindowTitle(tr("Alarm Detail"));

    // Timing: when the alarm fires. The widgets are made in the order the Tab
    // key visits them.
    auto *timingBox = new QGroupBox(tr("Timing"), page);
    timingBox->setObjectName(QStringLiteral("GB_Timing"));
    ED_TimeStart = new TTimePicker(timingBox);
    ED_TimeStart->setObjectName(QStringLiteral("ED_TimeStart"));
    ED_TimeStart->setToolTip(tr("Time to Start Alarm signals"));
    auto *startLabel = makeLabel(QStringLiteral("Label3"), tr("Start"), ED_TimeStart, timingBox);

    CB_Repeating = makeCheckBox(QStringLiteral("CB_Repeating"), tr("Repeating"), timingBox);
    GB_Repeating = new QGroupBox(timingBox);
    GB_Repeating->setObjectName(QStringLiteral("GB_Repeating"));
    auto *repeatingFrame = new CheckCaptionFrame(CB_Repeating, GB_Repeating, timingBox);
    ED_Interval = new TSpinEdit(1, 600, 15, GB_Repeating);
    ED_Interval->setObjectName(QStringLiteral("ED_Interval"));
    ED_Interval->setToolTip(tr("Minutes between alarms"));
    ED_Interval->setEnabled(false);
    ED_TimeEnd = new TTimePicker(GB_Repeating);
    ED_TimeEnd->setObjectName(QStringLiteral("ED_TimeEnd"));
    ED_TimeEnd->setToolTip(tr("Time to end Alarm signals"));
    ED_TimeEnd->setEnabled(false);
    auto *repeatingLayout = new QGridLayout(GB_Repeating);
    repeatingLayout->setContentsMargins(6, repeatingFrame->captionHeight() / 2 + 2, 6, 4);
    repeatingLayout->setVerticalSpacing(2);
    repeatingLayout->addWidget(makeLabel(QStringLiteral("Label4"), tr("Repeat"), ED_Interval, GB_Repeating), 0, 0);
    repeatingLayout->addWidget(ED_Interval, 0, 1);
    repeatingLayout->addWidget(makeLabel(QStringLiteral("Label2"), tr("End Time"), ED_TimeEnd, GB_Repeating), 1, 0);
    repeatingLayout->addWidget(ED_TimeEnd, 1, 1);

    CB_Monday = makeCheckBox(QStringLiteral("CB_Monday"), tr("Mon"), timingBox);
    CB_Tuesday = makeCheckBox(QStringLiteral("CB_Tuesday"), tr("Tue"), timingBox);
    CB_Wednesday = makeCheckBox(QStringLiteral("CB_Wednesday"), tr("Wed"), timingBox);
    CB_Thursday = makeCheckBox(QStringLiteral("CB_Thursday"), tr("Thur"), timingBox);
    CB_Friday = makeCheckBox(QStringLiteral("CB_Friday"), tr("Fri"), timingBox);
    CB_Saturday = makeCheckBox(QStringLiteral("CB_Saturday"), tr("Sat"), timingBox);
    CB_Sunday = makeCheckBox(QStringLiteral("CB_Sunday"), tr("Sun"), timingBox);
    auto *daysLayout = new QGridLayout;
    daysLayout->setVerticalSpacing(0);
    daysLayout->addWidget(CB_Monday, 0, 0);
    daysLayout->addWidget(CB_Tuesday, 1, 0);
    daysLayout->addWidget(CB_Wednesday, 2, 0);
    daysLayout->addWidget(CB_Thursday, 0, 1);
    daysLayout->addWidget(CB_Friday, 1, 1);
    daysLayout->addWidget(CB_Saturday, 0, 2);
    daysLayout->addWidget(CB_Sunday, 1, 2);

    auto *startRow = new QHBoxLayout;
    startRow->addWidget(startLabel);
    startRow->addWidget(ED_TimeStart);
    startRow->addStretch(1);
    auto *whenLayout = new QVBoxLayout;
    whenLayout->addLayout(startRow);
    whenLayout->addLayout(daysLayout);
    whenLayout->setSpacing(0);
    auto *timingLayout = new QHBoxLayout(timingBox);
    timingLayout->setContentsMargins(6, 0, 6, 2);
    timingLayout->addLayout(whenLayout, 1);
    timingLayout->addWidget(repeatingFrame);

    // The pop-up: message, auto-dismiss and picture.
    CB_Dialog = makeCheckBox(QStringLiteral("CB_Dialog"), tr("Visual"), page);
    auto *dialogBox = new QGroupBox(page);
    dialogBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *dialogFrame = new CheckCaptionFrame(CB_Dialog, dialogBox, page);
    ED_Message = new QLineEdit(dialogBox);
    ED_Message->setObjectName(QStringLiteral("ED_Message"));
    ED_Message->setToolTip(tr("Alarm Message"));
    // The settings file keeps at most this many characters of a value: a
    // longer message would come back cut after the next start.
    ED_Message->setMaxLength(1023);
    auto *messageLabel = makeLabel(QStringLiteral("Label1"), tr("Message"), ED_Message, dialogBox);
    CB_Dismiss = makeCheckBox(QStringLiteral("CB_Dismiss"), tr("Auto Dismiss"), dialogBox);
    CB_Dismiss->setToolTip(tr("Should this Alarm automatically dismiss itself?"));
    ED_Dismiss = new TSpinEdit(1, 999, 1, dialogBox);
    ED_Dismiss->setObjectName(QStringLiteral("ED_Dismiss"));
    ED_Dismiss->setToolTip(tr("How many seconds before Alarm is dismissed?"));
    ED_Picture = new QPlainTextEdit(dialogBox);
    ED_Picture->setObjectName(QStringLiteral("ED_Picture"));
    ED_Picture->setTabChangesFocus(true);
    ED_Picture->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ED_Picture->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ED_Picture->setFixedHeight(ED_Picture->fontMetrics().lineSpacing() * 4 + 10);
    auto *pictureLabel = makeLabel(QStringLiteral("Label5"), tr("Picture File"), ED_Picture, dialogBox);
    SB_ChoosePicture = makeFlatButton(QStringLiteral("SB_ChoosePicture"), dialogBox);
    SB_ChoosePicture->setText(tr("Choose ..."));
    PA_Image = new QFrame(dialogBox);
    PA_Image->setObjectName(QStringLiteral("PA_Image"));
    PA_Image->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PA_Image->setLineWidth(1);
    PA_Image->setFixedSize(204, 152);
    IM_Picture = new QLabel(PA_Image);
    IM_Picture->setObjectName(QStringLiteral("IM_Picture"));
    IM_Picture->setScaledContents(true);
    IM_Picture->setGeometry(1, 1, 202, 150);

    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(messageLabel);
    messageRow->addWidget(ED_Message, 1);
    auto *dismissRow = new QHBoxLayout;
    dismissRow->addWidget(CB_Dismiss);
    dismissRow->addWidget(ED_Dismiss);
    dismissRow->addStretch(1);
    auto *chooseRow = new QHBoxLayout;
    chooseRow->addStretch(1);
    chooseRow->addWidget(SB_ChoosePicture);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(2);
    pictureColumn->addLayout(dismissRow);
    pictureColumn->addWidget(pictureLabel);
    pictureColumn->addWidget(ED_Picture);
    pictureColumn->addLayout(chooseRow);
    pictureColumn->addStretch(1);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addLayout(pictureColumn, 1);
    pictureRow->addWidget(PA_Image, 0, Qt::AlignTop);
    auto *dialogLayout = new QVBoxLayout(dialogBox);
    dialogLayout->setContentsMargins(6, dialogFrame->captionHeight() / 2 + 1, 6, 3);
    dialogLayout->setSpacing(2);
    dialogLayout->addLayout(messageRow);
    dialogLayout->addLayout(pictureRow);

    // The sound.
    CB_Sound = makeCheckBox(QStringLiteral("CB_Sound"), tr("Audible"), page);
    auto *soundBox = new QGroupBox(page);
    soundBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *soundFrame = new CheckCaptionFrame(CB_Sound, soundBox, page);
    ED_Sound = new QLineEdit(soundBox);
    ED_Sound->setObjectName(QStringLiteral("ED_Sound"));
    auto *soundLabel = makeLabel(QStringLiteral("Label6"), tr("Sound File"), ED_Sound, soundBox);
    SB_ChooseSound = makeFlatButton(QStringLiteral("SB_ChooseSound"), soundBox);
    SB_ChooseSound->setText(tr("..."));
    BT_PlaySound = makeFlatButton(QStringLiteral("BT_PlaySound"), soundBox);
    BT_PlaySound->setIcon(loudspeakerIcon(palette().color(QPalette::ButtonText)));
    BT_PlaySound->setIconSize(QSize(17, 17));
    BT_PlaySound->setAccessibleName(tr("Play"));
    auto *soundLayout = new QHBoxLayout(soundBox);
    soundLayout->setContentsMargins(6, soundFrame->captionHeight() / 2 + 1, 4, 3);
    soundLayout->setSpacing(3);
    soundLayout->addWidget(soundLabel);
    soundLayout->addWidget(ED_Sound, 1);
    soundLayout->addWidget(SB_ChooseSound);
    soundLayout->addWidget(BT_PlaySound);

    BT_Save = new QPushButton(tr("Save"), page);
    BT_Revert = new QPushButton(tr("Revert"), page);
    BT_Cancel = new QPushButton(tr("Cancel"), page);
    BT_Save->setObjectName(QStringLiteral("BT_Save"));
    BT_Revert->setObjectName(QStringLiteral("BT_Revert"));
    BT_Cancel->setObjectName(QStringLiteral("BT_Cancel"));
    for (QPushButton *button : {BT_Save, BT_Revert, BT_Cancel}) {
        button->setAutoDefault(false);
        button->setEnabled(false);
    }

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(4);
    bottomRow->addWidget(soundFrame, 1);
    for (QPushButton *button : {BT_Save, BT_Revert, BT_Cancel}) {
        button->setMinimumWidth(0);
        button->setFixedWidth(62);
        bottomRow->addWidget(button, 0, Qt::AlignBottom);
    }
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 2, 4, 4);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(timingBox);
    pageLayout->addWidget(dialogFrame, 1);
    pageLayout->addLayout(bottomRow);

    // The check boxes on the group boxes' edges were made apart from their
    // groups; the Tab key still goes through the page from top to bottom.
    const QList<QWidget *> tabOrder = {
        ED_TimeStart, CB_Repeating, ED_Interval, ED_TimeEnd, CB_Monday, CB_Tuesday,
        CB_Wednesday, CB_Thursday, CB_Friday, CB_Saturday, CB_Sunday, CB_Dialog, ED_Message,
        CB_Dismiss, ED_Dismiss, ED_Picture, SB_ChoosePicture, CB_Sound, ED_Sound,
        SB_ChooseSound, BT_PlaySound, BT_Save, BT_Revert, BT_Cancel};
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // Until the first Edit the text fields hold placeholders, so that the
    // first Edit of a run always counts as a change of the editor.
    ED_Message->setText(ED_Message->objectName());
    ED_Picture->setPlainText(ED_Picture->objectName());
    ED_Sound->setText(ED_Sound->objectName());

    // Check boxes report changes of their state (toggled), by the user or the
    // program, and nothing when set to the state they already have.
    connect(ED_TimeStart, &TTimePicker::userChanged, this, &TSettings::ED_TimeStartChange);
    connect(ED_TimeEnd, &TTimePicker::userChanged, this, &TSettings::ED_TimeStartChange);
    connect(ED_Interval, &TSpinEdit::changed, this, &TSettings::ED_TimeStartChange);
    connect(CB_Repeating, &QCheckBox::toggled, this, &TSettings::CB_RepeatingClick);
    for (QCheckBox *day : {CB_Monday, CB_Tuesday, CB_Wednesday, CB_Thursday, CB_Friday,
                           CB_Saturday, CB_Sunday, CB_Dialog, CB_Sound})
        connect(day, &QCheckBox::toggled, this, &TSettings::ED_TimeStartChange);
    connect(ED_Message, &QLineEdit::textChanged, this, &TSettings::ED_TimeStartChange);
    connect(CB_Dismiss, &QCheckBox::toggled, this, &TSettings::CB_DismissClick);
    connect(ED_Dismiss, &TSpinEdit::changed, this, &TSettings::ED_TimeStartChange);
    connect(ED_Picture, &QPlainTextEdit::textChanged, this, &TSettings::ED_TimeStartChange);
    connect(SB_ChoosePicture, &QToolButton::clicked, this, &TSettings::BT_ChoosePictureClick);
    connect(ED_Sound, &QLineEdit::textChanged, this, &TSettings::ED_TimeStartChange);
    connect(SB_ChooseSound, &QToolButton::clicked, this, &TSettings::SB_ChooseSoundClick);
    connect(BT_PlaySound, &QToolButton::clicked, this, &TSettings::BT_PlaySoundClick);
    connect(BT_Save, &QPushButton::clicked, this, &TSettings::BT_SaveClick);
    connect(BT_Revert, &QPushButton::clicked, this, &TSettings::BT_RevertClick);
    connect(BT_Cancel, &QPushButton::clicked, this, &TSettings::BT_CancelClick);
    return page;
}

void TSettings::BT_EditClick()
{
    const int row = m_alarmList->selectedRow();
    if (row < 0)
        return;
    loadEditor(*alarmAt(row));
    PC_Pages->setCurrentWidget(TS_AlarmDetail);
    // The keyboard goes on where the user's work is: the editor's first field.
    ED_TimeStart->setFocus(Qt::OtherFocusReason);
}

// Each control raises its change event when its shown value changes, so the
// editor's buttons and enabling rules follow the loaded alarm by themselves.
void TSettings::loadEditor(const TAlarmSetting &alarm)
{
    ED_TimeStart->setTimeOfDay(alarm.StartTime);
    ED_TimeEnd->setTimeOfDay(alarm.EndTime);
    ED_Interval->setValue(alarm.Interval);
    CB_Repeating->setChecked(alarm.Repeating);
    CB_Monday->setChecked(alarm.Days & AlarmDays::Monday);
    CB_Tuesday->setChecked(alarm.Days & AlarmDays::Tuesday);
    CB_Wednesday->setChecked(alarm.Days & AlarmDays::Wednesday);
    CB_Thursday->setChecked(alarm.Days & AlarmDays::Thursday);
    CB_Friday->setChecked(alarm.Days & AlarmDays::Friday);
    CB_Saturday->setChecked(alarm.Days & AlarmDays::Saturday);
    CB_Sunday->setChecked(alarm.Days & AlarmDays::Sunday);
    ED_Dismiss->setValue(alarm.DismissSeconds);
    CB_Dismiss->setChecked(alarm.AutoDismiss);
    setTextOf(ED_Message, alarm.Message);
    CB_Dialog->setChecked(alarm.ShowDialog);
    setTextOf(ED_Picture, alarm.PictureFile);
    PreviewPicture();
    setTextOf(ED_Sound, alarm.SoundFile);
    CB_Sound->setChecked(alarm.PlaySound);
}

void TSettings::ED_TimeStartChange()
{
    BT_Save->setEnabled(true);
    BT_Revert->setEnabled(true);
    BT_Cancel->setEnabled(true);
}

// The disabled look (the button-face colour of a greyed field) comes with the
// disabled state.
void TSettings::CB_RepeatingClick()
{
    const bool repeating = CB_Repeating->isChecked();
    ED_TimeEnd->setEnabled(repeating);
    ED_Interval->setEnabled(repeating);
    ED_TimeStartChange();
}

void TSettings::CB_DismissClick()
{
    ED_Dismiss->setEnabled(CB_Dismiss->isChecked());
    ED_TimeStartChange();
}

void TSettings::BT_SaveClick()
{
    const int row = m_alarmList->selectedRow();
    if (row >= 0) {
        TAlarmSetting &alarm = *alarmAt(row);
        // A new alarm, once saved, is an alarm like any other.
        if (&alarm == m_newAlarm)
            m_newAlarm = nullptr;
        saveEditor(alarm);
        PC_Pages->setCurrentWidget(TS_Alarms);
        m_alarmList->setFocus(Qt::OtherFocusReason);
        alarm.ResetAlarm();
        BT_Save->setEnabled(false);
        BT_Revert->setEnabled(false);
        m_alarmList->setItemText(row, alarm.Describe());
        m_alarmList->selectRow(row);
        m_alarmList->setChecked(row, true);
    }
    FindNextAlarm();
}

void TSettings::saveEditor(TAlarmSetting &alarm)
{
    alarm.SetStartTime(ED_TimeStart->timeOfDay());
    alarm.SetEndTime(ED_TimeEnd->timeOfDay());
    alarm.SetInterval(ED_Interval->Value());
    alarm.Repeating = CB_Repeating->isChecked();
    alarm.LoadPicture(ED_Picture->toPlainText());
    alarm.SoundFile = ED_Sound->text();
    alarm.SetAutoDismiss(CB_Dismiss->isChecked());
    alarm.DismissSeconds = ED_Dismiss->Value();
    alarm.Message = ED_Message->text();
    alarm.ShowDialog = CB_Dialog->isChecked();
    alarm.PlaySound = CB_Sound->isChecked();

    alarm.SetDays(0);
    const std::pair<QCheckBox *, quint8> days[] = {
        {CB_Monday, AlarmDays::Monday},     {CB_Tuesday, AlarmDays::Tuesday},
        {CB_Wednesday, AlarmDays::Wednesday}, {CB_Thursday, AlarmDays::Thursday},
        {CB_Friday, AlarmDays::Friday},     {CB_Saturday, AlarmDays::Saturday},
        {CB_Sunday, AlarmDays::Sunday},
    };
    for (const auto &[check, bit] : days) {
        if (check->isChecked())
            alarm.SetDays(alarm.Days | bit);
    }
}

// Reload the stored alarm over the edits. A new alarm has nothing stored to
// go back to the list with: Revert starts its editing afresh, and it is left
// through Save or Cancel.
void TSettings::BT_RevertClick()
{
    BT_Edit->click();
    BT_Save->setEnabled(false);
    BT_Revert->setEnabled(false);
    BT_Cancel->setEnabled(true);
    if (isEditingNewAlarm())
        return;
    PC_Pages->setCurrentWidget(TS_Alarms);
    m_alarmList->setFocus(Qt::OtherFocusReason);
}

// Revert by another name, except for an alarm that was just added and never
// saved: Cancel takes it out of the list again.
void TSettings::BT_CancelClick()
{
    if (!isEditingNewAlarm()) {
        BT_RevertClick();
        return;
    }
    discardNewAlarm();
    BT_Save->setEnabled(false);
    BT_Revert->setEnabled(false);
    BT_Cancel->setEnabled(true);
    PC_Pages->setCurrentWidget(TS_Alarms);
    m_alarmList->setFocus(Qt::OtherFocusReason);
}

void TSettings::BT_ChoosePictureClick()
{
    const QString fileName = FileDialog::getOpenFileName(
        this, tr("Bitmap Files (*.bmp)"), QStringLiteral("bmp"), ED_Picture->toPlainText());
    if (fileName.isEmpty())
        return;
    setTextOf(ED_Picture, fileName);
    PreviewPicture();
}

void TSettings::SB_ChooseSoundClick()
{
    const QString fileName = FileDialog::getOpenFileName(
        this, tr("Wave Files (*.wav)"), QStringLiteral("wav"), ED_Sound->text());
    if (fileName.isEmpty())
        return;
    setTextOf(ED_Sound, fileName);
}

// The alarm's own sound setting plays no part: Play is for trying the file.
void TSettings::BT_PlaySoundClick()
{
    // Nothing at the path means nothing to play and nothing to say; anything
    // there that will not play (no sound, a FIFO, no sound server) is named
    // with the reason, since the user pressed Play to hear it.
    const QString name = ED_Sound->text();
    const QString path = DataFiles::resolve(name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QString reason = Sound::playFile(path);
    if (!reason.isEmpty())
        MessageBox::showError(tr("Cannot play the sound %1: %2.").arg(name, reason), this);
}

void TSettings::PreviewPicture()
{
    // The preview shows the alarm's own picture or none: a picture left from
    // another alarm would pass for this one's. A name with no file behind it
    // is quietly shown as no picture (a new alarm may have none yet); a file
    // that gives no picture is reported, once per file in a run.
    const PictureStore::Result loaded = PictureStore::instance().loadExisting(ED_Picture->toPlainText());
    if (!loaded.loaded()) {
        IM_Picture->clear();
        return;
    }
    const QImage &picture = loaded.picture;
    IM_Picture->setPixmap(QPixmap::fromImage(picture));

    // The scale takes the panel's full inner size while the image sits one
    // pixel inside it; every division drops its fraction.
    const int w = picture.width();
    const int h = picture.height();
    const int frameWidth = PA_Image->width();
    const int frameHeight = PA_Image->height();
    QRect shown;
    if (w > h) {
        const int height = int(qint64(h) * frameWidth / w);
        shown = QRect(1, (frameHeight - height) / 2, frameWidth - 2, height);
    } else {
        const int width = int(qint64(w) * frameHeight / h);
        shown = QRect((frameWidth - width) / 2, 1, width, frameHeight - 2);
    }
    IM_Picture->setGeometry(shown);
}
