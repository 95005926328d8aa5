#include "AlarmEditor.h"

#include "FittingButton.h"
#include "SpinEdit.h"
#include "TimePicker.h"

#include "alarm/AlarmSetting.h"
#include "alarm/PictureStore.h"
#include "platform/DataFiles.h"
#include "platform/DateTimeFormat.h"
#include "desktop/FileDialog.h"
#include "desktop/MessageBox.h"
#include "desktop/Sound.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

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

// The space between a label and the field it names, whatever the rows
// around them keep between their controls: a longer word (German's) must not
// run into its field.
constexpr int LabelGap = 6;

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

// The weekday check boxes, Monday first as the editor shows them, each with
// the day it stands for and its place in the three columns.
struct WeekdayCheck
{
    const char *objectName;
    const char *text;
    quint8 day;
    int row;
    int column;
};

constexpr WeekdayCheck WeekdayChecks[] = {
    {"CB_Monday", QT_TRANSLATE_NOOP("AlarmEditor", "&Mon"), AlarmDays::Monday, 0, 0},
    {"CB_Tuesday", QT_TRANSLATE_NOOP("AlarmEditor", "T&ue"), AlarmDays::Tuesday, 1, 0},
    {"CB_Wednesday", QT_TRANSLATE_NOOP("AlarmEditor", "&Wed"), AlarmDays::Wednesday, 2, 0},
    {"CB_Thursday", QT_TRANSLATE_NOOP("AlarmEditor", "T&hur"), AlarmDays::Thursday, 0, 1},
    {"CB_Friday", QT_TRANSLATE_NOOP("AlarmEditor", "&Fri"), AlarmDays::Friday, 1, 1},
    {"CB_Saturday", QT_TRANSLATE_NOOP("AlarmEditor", "S&at"), AlarmDays::Saturday, 0, 2},
    {"CB_Sunday", QT_TRANSLATE_NOOP("AlarmEditor", "Su&n"), AlarmDays::Sunday, 1, 2},
};
static_assert(std::size(WeekdayChecks) == 7);

// The kinds of sound file the decoder (libsndfile) reads, by the suffixes
// they are known by; a header-less raw file is no file it can read alone.
// The sound module is not loaded to ask it: choosing a file should not cost
// the program the player.
constexpr const char *SoundSuffixes[] = {
    "wav", "flac", "ogg", "oga", "opus", "mp3", "mp2", "m1a", "aiff", "aif", "aifc", "au",
    "snd", "caf", "w64", "rf64", "voc", "avr", "htk", "iff", "svx", "mat", "mpc", "paf",
    "pvf", "sd2", "sds", "sf", "wve", "xi",
};

QString suffixPatterns(QStringList suffixes)
{
    suffixes.removeDuplicates();
    for (QString &suffix : suffixes)
        suffix.prepend(QStringLiteral("*."));
    return suffixes.join(QLatin1Char(' '));
}

} // namespace

AlarmEditor::AlarmEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_AlarmDetail"));
    setWindowTitle(tr("Alarm Detail"));

    // The widgets are made in the order the Tab key visits them.
    QWidget *timingBox = createTimingBox();
    QWidget *popupBox = createPopupBox();
    QWidget *soundBox = createSoundBox();

    m_saveButton = new FittingButton(tr("&Save"), 62, this);
    m_revertButton = new FittingButton(tr("&Revert"), 62, this);
    m_cancelButton = new FittingButton(tr("Cancel"), 62, this);
    m_saveButton->setObjectName(QStringLiteral("BT_Save"));
    m_revertButton->setObjectName(QStringLiteral("BT_Revert"));
    m_cancelButton->setObjectName(QStringLiteral("BT_Cancel"));

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(4);
    bottomRow->addWidget(soundBox, 1);
    for (QPushButton *button : {m_saveButton, m_revertButton, m_cancelButton}) {
        button->setAutoDefault(false);
        button->setEnabled(false);
        bottomRow->addWidget(button, 0, Qt::AlignBottom);
    }
    m_warningLine = new QLabel(this);
    m_warningLine->setObjectName(QStringLiteral("LB_Warning"));
    m_warningLine->setWordWrap(true);
    m_warningLine->hide();

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(4, 2, 4, 4);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(timingBox);
    pageLayout->addWidget(popupBox, 1);
    pageLayout->addLayout(bottomRow);
    pageLayout->addWidget(m_warningLine);

    // The check boxes on the group boxes' edges were made apart from their
    // groups; the Tab key still goes through the page from top to bottom.
    QList<QWidget *> tabOrder = {m_startTime, m_repeatingCheck, m_intervalEdit, m_endTime};
    for (QCheckBox *dayCheck : m_dayChecks)
        tabOrder << dayCheck;
    tabOrder << m_showDialogCheck << m_messageEdit << m_autoDismissCheck << m_dismissSecondsEdit
             << m_pictureEdit << m_choosePictureButton << m_playSoundCheck << m_soundEdit
             << m_chooseSoundButton << m_playSoundButton << m_saveButton << m_revertButton
             << m_cancelButton;
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // Until the first Edit the text fields hold placeholders, so that the
    // first Edit of a run always counts as a change of the editor.
    m_messageEdit->setText(m_messageEdit->objectName());
    m_pictureEdit->setPlainText(m_pictureEdit->objectName());
    m_soundEdit->setText(m_soundEdit->objectName());

    // Check boxes report changes of their state (toggled), by the user or the
    // program, and nothing when set to the state they already have.
    connect(m_startTime, &TTimePicker::userChanged, this, &AlarmEditor::markEdited);
    connect(m_endTime, &TTimePicker::userChanged, this, &AlarmEditor::markEdited);
    connect(m_intervalEdit, &TSpinEdit::changed, this, &AlarmEditor::markEdited);
    connect(m_repeatingCheck, &QCheckBox::toggled, this, &AlarmEditor::repeatingToggled);
    for (QCheckBox *dayCheck : m_dayChecks)
        connect(dayCheck, &QCheckBox::toggled, this, &AlarmEditor::markEdited);
    connect(m_showDialogCheck, &QCheckBox::toggled, this, &AlarmEditor::markEdited);
    connect(m_playSoundCheck, &QCheckBox::toggled, this, &AlarmEditor::markEdited);
    connect(m_messageEdit, &QLineEdit::textChanged, this, &AlarmEditor::markEdited);
    connect(m_autoDismissCheck, &QCheckBox::toggled, this, &AlarmEditor::autoDismissToggled);
    connect(m_dismissSecondsEdit, &TSpinEdit::changed, this, &AlarmEditor::markEdited);
    connect(m_pictureEdit, &QPlainTextEdit::textChanged, this, &AlarmEditor::markEdited);
    connect(m_choosePictureButton, &QToolButton::clicked, this, &AlarmEditor::choosePictureClicked);
    connect(m_soundEdit, &QLineEdit::textChanged, this, &AlarmEditor::markEdited);
    connect(m_chooseSoundButton, &QToolButton::clicked, this, &AlarmEditor::chooseSoundClicked);
    connect(m_playSoundButton, &QToolButton::clicked, this, &AlarmEditor::playSoundClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &AlarmEditor::saveClicked);
    connect(m_revertButton, &QPushButton::clicked, this, &AlarmEditor::revertClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &AlarmEditor::cancelClicked);
}

// Timing: when the alarm fires.
QWidget *AlarmEditor::createTimingBox()
{
    auto *timingBox = new QGroupBox(tr("Timing"), this);
    timingBox->setObjectName(QStringLiteral("GB_Timing"));
    m_startTime = new TTimePicker(timingBox);
    m_startTime->setObjectName(QStringLiteral("ED_TimeStart"));
    m_startTime->setToolTip(tr("Time to Start Alarm signals"));
    auto *startLabel = makeLabel(QStringLiteral("Label3"), tr("S&tart"), m_startTime, timingBox);

    m_repeatingCheck = makeCheckBox(QStringLiteral("CB_Repeating"), tr("Re&peating"), timingBox);
    auto *repeatingBox = new QGroupBox(timingBox);
    repeatingBox->setObjectName(QStringLiteral("GB_Repeating"));
    auto *repeatingFrame = new CheckCaptionFrame(m_repeatingCheck, repeatingBox, timingBox);
    m_intervalEdit = new TSpinEdit(1, 600, 15, repeatingBox);
    m_intervalEdit->setObjectName(QStringLiteral("ED_Interval"));
    m_intervalEdit->setToolTip(tr("Minutes between alarms"));
    m_intervalEdit->setEnabled(false);
    m_endTime = new TTimePicker(repeatingBox);
    m_endTime->setObjectName(QStringLiteral("ED_TimeEnd"));
    m_endTime->setToolTip(tr("Time to end Alarm signals"));
    m_endTime->setEnabled(false);
    auto *repeatingLayout = new QGridLayout(repeatingBox);
    repeatingLayout->setContentsMargins(6, repeatingFrame->captionHeight() / 2 + 2, 6, 4);
    repeatingLayout->setVerticalSpacing(2);
    repeatingLayout->addWidget(makeLabel(QStringLiteral("Label4"), tr("Rep&eat"), m_intervalEdit, repeatingBox), 0, 0);
    repeatingLayout->addWidget(m_intervalEdit, 0, 1);
    repeatingLayout->addWidget(makeLabel(QStringLiteral("Label2"), tr("En&d Time"), m_endTime, repeatingBox), 1, 0);
    repeatingLayout->addWidget(m_endTime, 1, 1);

    auto *daysLayout = new QGridLayout;
    daysLayout->setVerticalSpacing(0);
    for (std::size_t i = 0; i < m_dayChecks.size(); ++i) {
        const WeekdayCheck &weekday = WeekdayChecks[i];
        m_dayChecks[i] = makeCheckBox(QLatin1String(weekday.objectName), tr(weekday.text), timingBox);
        daysLayout->addWidget(m_dayChecks[i], weekday.row, weekday.column);
    }

    auto *startRow = new QHBoxLayout;
    startRow->setSpacing(LabelGap);
    startRow->addWidget(startLabel);
    startRow->addWidget(m_startTime);
    startRow->addStretch(1);
    auto *whenLayout = new QVBoxLayout;
    whenLayout->addLayout(startRow);
    whenLayout->addLayout(daysLayout);
    whenLayout->setSpacing(0);
    auto *timingLayout = new QHBoxLayout(timingBox);
    timingLayout->setContentsMargins(6, 0, 6, 2);
    timingLayout->addLayout(whenLayout, 1);
    timingLayout->addWidget(repeatingFrame);
    return timingBox;
}

// The pop-up: message, auto-dismiss and picture.
QWidget *AlarmEditor::createPopupBox()
{
    m_showDialogCheck = makeCheckBox(QStringLiteral("CB_Dialog"), tr("&Visual"), this);
    auto *popupBox = new QGroupBox(this);
    popupBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *popupFrame = new CheckCaptionFrame(m_showDialogCheck, popupBox, this);
    m_messageEdit = new QLineEdit(popupBox);
    m_messageEdit->setObjectName(QStringLiteral("ED_Message"));
    m_messageEdit->setToolTip(tr("Alarm Message"));
    // The settings file keeps at most this many characters of a value: a
    // longer message would come back cut after the next start.
    m_messageEdit->setMaxLength(1023);
    auto *messageLabel = makeLabel(QStringLiteral("Label1"), tr("Messa&ge"), m_messageEdit, popupBox);
    m_autoDismissCheck = makeCheckBox(QStringLiteral("CB_Dismiss"), tr("Auto D&ismiss"), popupBox);
    m_autoDismissCheck->setToolTip(tr("Should this Alarm automatically dismiss itself?"));
    m_dismissSecondsEdit = new TSpinEdit(1, 999, 1, popupBox);
    m_dismissSecondsEdit->setObjectName(QStringLiteral("ED_Dismiss"));
    m_dismissSecondsEdit->setToolTip(tr("How many seconds before Alarm is dismissed?"));
    m_pictureEdit = new QPlainTextEdit(popupBox);
    m_pictureEdit->setObjectName(QStringLiteral("ED_Picture"));
    m_pictureEdit->setTabChangesFocus(true);
    m_pictureEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pictureEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pictureEdit->setFixedHeight(m_pictureEdit->fontMetrics().lineSpacing() * 4 + 10);
    auto *pictureLabel = makeLabel(QStringLiteral("Label5"), tr("Picture Fi&le"), m_pictureEdit, popupBox);
    m_choosePictureButton = makeFlatButton(QStringLiteral("SB_ChoosePicture"), popupBox);
    m_choosePictureButton->setText(tr("&Choose ..."));
    m_pictureFrame = new QFrame(popupBox);
    m_pictureFrame->setObjectName(QStringLiteral("PA_Image"));
    m_pictureFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pictureFrame->setLineWidth(1);
    m_pictureFrame->setFixedSize(204, 152);
    m_pictureView = new QLabel(m_pictureFrame);
    m_pictureView->setObjectName(QStringLiteral("IM_Picture"));
    m_pictureView->setScaledContents(true);
    m_pictureView->setAccessibleName(tr("Picture preview"));
    m_pictureView->setAccessibleDescription(tr("The picture the pop-up shows, from the picture file"));
    m_pictureView->setGeometry(1, 1, 202, 150);

    auto *messageRow = new QHBoxLayout;
    messageRow->setSpacing(LabelGap);
    messageRow->addWidget(messageLabel);
    messageRow->addWidget(m_messageEdit, 1);
    auto *dismissRow = new QHBoxLayout;
    dismissRow->addWidget(m_autoDismissCheck);
    dismissRow->addWidget(m_dismissSecondsEdit);
    dismissRow->addStretch(1);
    auto *chooseRow = new QHBoxLayout;
    chooseRow->addStretch(1);
    chooseRow->addWidget(m_choosePictureButton);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(2);
    pictureColumn->addLayout(dismissRow);
    pictureColumn->addWidget(pictureLabel);
    pictureColumn->addWidget(m_pictureEdit);
    pictureColumn->addLayout(chooseRow);
    pictureColumn->addStretch(1);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addLayout(pictureColumn, 1);
    pictureRow->addWidget(m_pictureFrame, 0, Qt::AlignTop);
    auto *popupLayout = new QVBoxLayout(popupBox);
    popupLayout->setContentsMargins(6, popupFrame->captionHeight() / 2 + 1, 6, 3);
    popupLayout->setSpacing(2);
    popupLayout->addLayout(messageRow);
    popupLayout->addLayout(pictureRow);
    return popupFrame;
}

QWidget *AlarmEditor::createSoundBox()
{
    m_playSoundCheck = makeCheckBox(QStringLiteral("CB_Sound"), tr("Audi&ble"), this);
    auto *soundBox = new QGroupBox(this);
    soundBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *soundFrame = new CheckCaptionFrame(m_playSoundCheck, soundBox, this);
    m_soundEdit = new QLineEdit(soundBox);
    m_soundEdit->setObjectName(QStringLiteral("ED_Sound"));
    auto *soundLabel = makeLabel(QStringLiteral("Label6"), tr("S&ound File"), m_soundEdit, soundBox);
    m_chooseSoundButton = makeFlatButton(QStringLiteral("SB_ChooseSound"), soundBox);
    m_chooseSoundButton->setText(tr("..."));
    m_playSoundButton = makeFlatButton(QStringLiteral("BT_PlaySound"), soundBox);
    m_playSoundButton->setIcon(loudspeakerIcon(palette().color(QPalette::ButtonText)));
    m_playSoundButton->setIconSize(QSize(17, 17));
    m_playSoundButton->setAccessibleName(tr("Play"));
    m_playSoundButton->setAccessibleDescription(tr("Plays the sound file once, to try it"));
    m_playSoundButton->setToolTip(tr("Play"));
    // A button with no word on it says what it does to a screen reader.
    m_chooseSoundButton->setAccessibleName(tr("Choose sound file"));
    auto *soundLayout = new QHBoxLayout(soundBox);
    soundLayout->setContentsMargins(6, soundFrame->captionHeight() / 2 + 1, 4, 3);
    soundLayout->setSpacing(3);
    soundLayout->addWidget(soundLabel);
    soundLayout->addSpacing(LabelGap - soundLayout->spacing());
    soundLayout->addWidget(m_soundEdit, 1);
    soundLayout->addWidget(m_chooseSoundButton);
    soundLayout->addWidget(m_playSoundButton);
    return soundFrame;
}

// Each control raises its change event when its shown value changes, so the
// editor's buttons and enabling rules follow the loaded alarm by themselves.
void AlarmEditor::load(const TAlarmSetting &alarm)
{
    m_warningLine->hide();
    m_startTime->setTimeOfDay(alarm.StartTime);
    m_endTime->setTimeOfDay(alarm.EndTime);
    m_intervalEdit->setValue(alarm.Interval);
    m_repeatingCheck->setChecked(alarm.Repeating);
    for (std::size_t i = 0; i < m_dayChecks.size(); ++i)
        m_dayChecks[i]->setChecked(alarm.Days & WeekdayChecks[i].day);
    m_dismissSecondsEdit->setValue(alarm.DismissSeconds);
    m_autoDismissCheck->setChecked(alarm.AutoDismiss);
    setTextOf(m_messageEdit, alarm.Message);
    m_showDialogCheck->setChecked(alarm.ShowDialog);
    setTextOf(m_pictureEdit, alarm.PictureFile);
    previewPicture();
    setTextOf(m_soundEdit, alarm.SoundFile);
    m_playSoundCheck->setChecked(alarm.PlaySound);
}

void AlarmEditor::saveInto(TAlarmSetting &alarm) const
{
    alarm.SetStartTime(m_startTime->timeOfDay());
    alarm.SetEndTime(m_endTime->timeOfDay());
    alarm.SetInterval(m_intervalEdit->valueInRange());
    alarm.Repeating = m_repeatingCheck->isChecked();
    alarm.LoadPicture(m_pictureEdit->toPlainText());
    alarm.SoundFile = m_soundEdit->text();
    alarm.SetAutoDismiss(m_autoDismissCheck->isChecked());
    alarm.DismissSeconds = m_dismissSecondsEdit->valueInRange();
    alarm.Message = m_messageEdit->text();
    alarm.ShowDialog = m_showDialogCheck->isChecked();
    alarm.PlaySound = m_playSoundCheck->isChecked();

    quint8 days = 0;
    for (std::size_t i = 0; i < m_dayChecks.size(); ++i) {
        if (m_dayChecks[i]->isChecked())
            days |= WeekdayChecks[i].day;
    }
    alarm.SetDays(days);
}

void AlarmEditor::keyPressEvent(QKeyEvent *event)
{
    // A field that has a use for Escape (a time picker giving back the time
    // that was there) takes it first and never passes it here.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT cancelClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AlarmEditor::focusFirstField()
{
    m_startTime->setFocus(Qt::OtherFocusReason);
}

void AlarmEditor::markEdited()
{
    // What the line said was about the alarm as saved.
    m_warningLine->hide();
    m_saveButton->setEnabled(true);
    m_revertButton->setEnabled(true);
    m_cancelButton->setEnabled(true);
}

void AlarmEditor::markSaved()
{
    m_saveButton->setEnabled(false);
    m_revertButton->setEnabled(false);
}

QStringList AlarmEditor::savedAlarmWarnings(const TAlarmSetting &alarm)
{
    QStringList warnings;
    QString soundProblem;
    if (alarm.PlaySound)
        soundProblem = Sound::checkFile(DataFiles::resolve(alarm.SoundFile));
    const bool sounds = alarm.PlaySound && soundProblem.isEmpty();
    if (!alarm.ShowDialog && !sounds)
        warnings << tr("This alarm will neither show nor sound");
    if (!soundProblem.isEmpty())
        warnings << tr("The sound file cannot be played: %1").arg(soundProblem);
    if (alarm.ShowDialog && !alarm.PictureFile.isEmpty()) {
        switch (PictureStore::instance().loadUnreported(alarm.PictureFile).status) {
        case PictureStore::Status::Loaded:
            break;
        case PictureStore::Status::Missing:
            warnings << tr("The picture file cannot be shown: there is no such file");
            break;
        case PictureStore::Status::Unreadable:
            warnings << tr("The picture file cannot be shown: it holds no picture the program can read");
            break;
        }
    }
    // Only a repeating alarm has an end. One that ends before it starts
    // repeats through the night (the schedule's window runs across
    // midnight); one that ends as it starts never repeats.
    if (alarm.Repeating) {
        const QString timePattern = clockTimePattern();
        if (alarm.EndTime < alarm.StartTime) {
            warnings << tr("Ends before it starts: it repeats from %1 through midnight until %2 the next morning")
                            .arg(FormatDateTime(timePattern, alarm.StartTime),
                                 FormatDateTime(timePattern, alarm.EndTime));
        } else if (alarm.EndTime == alarm.StartTime) {
            warnings << tr("Ends when it starts: it fires only at its start");
        }
    }
    return warnings;
}

bool AlarmEditor::explainSaved(const TAlarmSetting &alarm)
{
    const QStringList warnings = savedAlarmWarnings(alarm);
    m_warningLine->setText(warnings.join(QLatin1Char('\n')));
    m_warningLine->setVisible(!warnings.isEmpty());
    return !warnings.isEmpty();
}

void AlarmEditor::showNote(const QString &note)
{
    m_warningLine->setText(note);
    m_warningLine->setVisible(!note.isEmpty());
}

QString AlarmEditor::pictureFilter()
{
    QStringList suffixes;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        suffixes << QString::fromLatin1(format).toLower();
    suffixes.sort();
    return QStringList{tr("Pictures (%1)").arg(suffixPatterns(suffixes)), tr("Bitmap Files (*.bmp)"),
                       tr("All files (*)")}
        .join(QStringLiteral(";;"));
}

QString AlarmEditor::soundFilter()
{
    QStringList suffixes;
    for (const char *suffix : SoundSuffixes)
        suffixes << QLatin1String(suffix);
    return QStringList{tr("Sound Files (%1)").arg(suffixPatterns(suffixes)), tr("Wave Files (*.wav)"),
                       tr("All files (*)")}
        .join(QStringLiteral(";;"));
}

void AlarmEditor::markReverted()
{
    markSaved();
    m_cancelButton->setEnabled(true);
}

// The disabled look (the button-face colour of a greyed field) comes with the
// disabled state.
void AlarmEditor::followRepeating()
{
    const bool repeating = m_repeatingCheck->isChecked();
    m_endTime->setEnabled(repeating);
    m_intervalEdit->setEnabled(repeating);
    markEdited();
}

void AlarmEditor::followAutoDismiss()
{
    m_dismissSecondsEdit->setEnabled(m_autoDismissCheck->isChecked());
    markEdited();
}

void AlarmEditor::choosePicture()
{
    const QString fileName = FileDialog::getOpenFileName(
        this, pictureFilter(), QString(), DataFiles::resolve(m_pictureEdit->toPlainText()));
    if (fileName.isEmpty())
        return;
    setTextOf(m_pictureEdit, fileName);
    previewPicture();
}

void AlarmEditor::chooseSound()
{
    // With no sound chosen yet, the chooser opens among the sounds that ship
    // with the program, so a user with no sound files of their own finds some.
    QString current = DataFiles::resolve(m_soundEdit->text());
    if (current.isEmpty())
        current = DataFiles::locate(DataFiles::soundNames().constFirst());
    const QString fileName = FileDialog::getOpenFileName(this, soundFilter(), QString(), current);
    if (fileName.isEmpty())
        return;
    setTextOf(m_soundEdit, DataFiles::storedName(fileName));
}

void AlarmEditor::playSound()
{
    // Nothing at the path means nothing to play and nothing to say; anything
    // there that will not play (no sound, a FIFO, no sound server) is named
    // with the reason, since the user pressed Play to hear it.
    const QString name = m_soundEdit->text();
    const QString path = DataFiles::resolve(name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QString reason = Sound::playFile(path);
    if (!reason.isEmpty())
        MessageBox::showError(tr("Cannot play the sound %1: %2.").arg(name, reason), this);
}

void AlarmEditor::previewPicture()
{
    // The preview shows the alarm's own picture or none: a picture left from
    // another alarm would pass for this one's. A name with no file behind it
    // is quietly shown as no picture (a new alarm may have none yet); a file
    // that gives no picture is reported, once per file in a run.
    const PictureStore::Result loaded = PictureStore::instance().loadExisting(m_pictureEdit->toPlainText());
    if (!loaded.loaded()) {
        m_pictureView->clear();
        return;
    }
    const QImage &picture = loaded.picture;
    m_pictureView->setPixmap(QPixmap::fromImage(picture));

    // The scale takes the panel's full inner size while the image sits one
    // pixel inside it; every division drops its fraction.
    const int w = picture.width();
    const int h = picture.height();
    const int frameWidth = m_pictureFrame->width();
    const int frameHeight = m_pictureFrame->height();
    QRect shown;
    if (w > h) {
        const int height = int(qint64(h) * frameWidth / w);
        shown = QRect(1, (frameHeight - height) / 2, frameWidth - 2, height);
    } else {
        const int width = int(qint64(w) * frameHeight / h);
        shown = QRect((frameWidth - width) / 2, 1, width, frameHeight - 2);
    }
    m_pictureView->setGeometry(shown);
}
