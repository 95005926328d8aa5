#include "AlarmSetting.h"

#include "PictureStore.h"

#include "platform/DateTimeFormat.h"
#include "platform/Format.h"

#include <QCoreApplication>

#include <array>

namespace {

// Fixed names rather than the locale's: the description reads the same
// whatever the system's language, unless the program itself is translated.
const std::array<const char *, 7> DayNames = {
    QT_TRANSLATE_NOOP("TAlarmSetting", "Sunday"),   QT_TRANSLATE_NOOP("TAlarmSetting", "Monday"),
    QT_TRANSLATE_NOOP("TAlarmSetting", "Tuesday"),  QT_TRANSLATE_NOOP("TAlarmSetting", "Wednesday"),
    QT_TRANSLATE_NOOP("TAlarmSetting", "Thursday"), QT_TRANSLATE_NOOP("TAlarmSetting", "Friday"),
    QT_TRANSLATE_NOOP("TAlarmSetting", "Saturday"),
};

QString translated(const char *text)
{
    return QCoreApplication::translate("TAlarmSetting", text);
}


} // namespace

TAlarmSetting::TAlarmSetting() = default;

TAlarmSetting::~TAlarmSetting() = default;

void TAlarmSetting::LoadPicture(const QString &name)
{
    if (name == PictureFile)
        return;
    PictureFile = name;

    // A file that is not there or is no picture keeps the picture we had;
    // the store tells the user.
    QString path;
    if (PictureStore::instance().canOpen(name, path)) {
        m_picturePath = path;
        m_pictureToDecode = true;
    }
}

const QImage &TAlarmSetting::picture() const
{
    if (!m_pictureToDecode)
        return Bitmap;
    m_pictureToDecode = false;
    // No box here: this is asked when the pop-up opens. The editor's preview
    // tells the user in its own words.
    const PictureStore::Result decoded = PictureStore::instance().loadUnreported(m_picturePath);
    if (decoded.loaded())
        Bitmap = decoded.picture;
    else
        qWarning("I had problems loading the picture %s", qPrintable(PictureFile));
    return Bitmap;
}

void TAlarmSetting::SetInterval(qint32 minutes)
{
    Interval = qBound(1, minutes, 600);
    ComputeNextDue();
}

void TAlarmSetting::SetStartTime(TDateTime time)
{
    StartTime = time;
    ComputeNextDue();
}

void TAlarmSetting::SetEndTime(TDateTime time)
{
    EndTime = time;
    ComputeNextDue();
}

void TAlarmSetting::SetDays(quint8 days)
{
    Days = days & AlarmDays::All;
    ComputeNextDue();
}

void TAlarmSetting::SetAutoDismiss(bool flag)
{
    AutoDismiss = flag;
}

namespace {

QString describeOneTime(TDateTime due)
{
    // The date is written as the texts' language writes one ("14. Dez. 2026").
    return Format(translated(QT_TRANSLATE_NOOP("TAlarmSetting", "At %s on %s")),
                  {FormatDateTime(clockTimePattern(), due),
                   FormatDateTime(translated(QT_TRANSLATE_NOOP("TAlarmSetting", "dd mmm yyyy")), due)});
}

} // namespace

TDateTime TAlarmSetting::DescribedDueAsOf(TDateTime now) const
{
    if (Repeating)
        return -1;
    return NextDue < now ? NextDueAsOf(now) : NextDue;
}

QString TAlarmSetting::DescribeAsOf(TDateTime now) const
{
    if (!Repeating)
        return describeOneTime(DescribedDueAsOf(now));
    return Describe();
}

QString TAlarmSetting::Describe() const
{
    if (!Repeating)
        return describeOneTime(NextDue);

    int count = 0;
    for (int bit = 0; bit < 7; ++bit)
        count += (Days >> bit) & 1;

    QString dayList;
    if (count == 0) {
        dayList = translated(QT_TRANSLATE_NOOP("TAlarmSetting", "<never>"));
    } else {
        QString separator;
        for (int bit = 0; bit < 7; ++bit) {
            if (!((Days >> bit) & 1))
                continue;
            const QString name = translated(DayNames[std::size_t(bit)]);
            if (count <= 2)
                dayList += separator + name;
            else if (count <= 4)
                dayList += separator + name.left(3);
            else
                dayList += name.left(1);
            separator = QStringLiteral(", ");
        }
    }

    return Format(translated(QT_TRANSLATE_NOOP("TAlarmSetting", "From %s to %s on %s, \"%s\" every %d minutes")),
                  {FormatDateTime(clockTimePattern(), StartTime), FormatDateTime(clockTimePattern(), EndTime),
                   dayList, Message, Interval});
}
