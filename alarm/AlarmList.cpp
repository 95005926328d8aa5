/*
 * Keeps the rows in one vector, places a new row by its text, and reports changes to rows, texts
 * and check marks by signals. A row's text and the due time it names are made together from one
 * clock reading, and renewText() remakes both later. Adding, removing or checking a row marks the
 * copy behind entries() stale, and the next call to entries() rebuilds it. Signals go out once the
 * change is complete, except rowAboutToBeRemoved.
 */
#include "AlarmList.h"

#include "AlarmSetting.h"

#include <algorithm>
#include <iterator>

AlarmList::AlarmList(QObject *parent)
    : QObject(parent)
{
}

AlarmList::~AlarmList() = default;

// A row outside the list gives nullptr, which renewText() relies on as its range check.
TAlarmSetting *AlarmList::alarmAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[std::size_t(row)].alarm.get() : nullptr;
}

QString AlarmList::textAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[std::size_t(row)].text : QString();
}

bool AlarmList::isChecked(int row) const
{
    return row >= 0 && row < count() && m_rows[std::size_t(row)].checked;
}

// Searches row by row, so the cost grows with the list; nullptr is answered with -1 at once.
int AlarmList::rowOf(const TAlarmSetting *alarm) const
{
    if (!alarm)
        return -1;
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [alarm](const Row &row) { return row.alarm.get() == alarm; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

bool AlarmList::sortsBefore(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

AlarmList::Row AlarmList::describedRow(std::unique_ptr<TAlarmSetting> alarm, bool checked, TDateTime now)
{
    Q_ASSERT(alarm);
    // Text and due time are read before the record moves into the row, as the local pointer is
    // null afterwards.
    QString text = alarm->DescribeAsOf(now);
    const TDateTime describedDue = alarm->DescribedDueAsOf(now);
    return Row{std::move(alarm), std::move(text), checked, describedDue};
}

int AlarmList::add(std::unique_ptr<TAlarmSetting> alarm, bool checked)
{
    Row newRow = describedRow(std::move(alarm), checked, DateTime::Now());
    // Finds the first row whose text sorts after the new one: among "a", "b", "c", a new "B" lands
    // at row 2.
    const auto place = std::upper_bound(m_rows.cbegin(), m_rows.cend(), newRow.text,
                                        [](const QString &newText, const Row &row) {
                                            return sortsBefore(newText, row.text);
                                        });
    // The index is taken before the insertion, which invalidates the iterator.
    const int row = int(place - m_rows.cbegin());
    m_rows.insert(place, std::move(newRow));
    m_entriesStale = true;
    Q_EMIT rowInserted(row);
    return row;
}

void AlarmList::addMany(std::vector<NewAlarm> alarms)
{
    const TDateTime now = DateTime::Now();
    std::vector<Row> added;
    added.reserve(alarms.size());
    for (NewAlarm &newAlarm : alarms)
        added.push_back(describedRow(std::move(newAlarm.alarm), newAlarm.checked, now));
    // add() puts a row after every row of an equal text: among equal texts
    // the rows already there come first, then the new ones in their order.
    const auto textOrder = [](const Row &a, const Row &b) { return sortsBefore(a.text, b.text); };
    std::stable_sort(added.begin(), added.end(), textOrder);
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + added.size());
    std::vector<int> insertedRows;
    insertedRows.reserve(added.size());
    auto old = m_rows.begin();
    for (Row &row : added) {
        // An old row goes first unless the new one sorts strictly before it. Old "a", "c" with new
        // "b", "c" merge to a, b, c, c, and the new rows are 1 and 3.
        while (old != m_rows.end() && !textOrder(row, *old))
            merged.push_back(std::move(*old++));
        insertedRows.push_back(int(merged.size()));
        merged.push_back(std::move(row));
    }
    std::move(old, m_rows.end(), std::back_inserter(merged));
    m_rows = std::move(merged);
    m_entriesStale = true;
    // Sent only after the merged rows are in place, so a listener already sees the whole new list
    // at the first signal.
    for (const int row : insertedRows)
        Q_EMIT rowInserted(row);
}

void AlarmList::remove(int row)
{
    // The record goes only after the row has left the list, so that nothing
    // can find it there half destroyed.
    take(row).alarm.reset();
}

AlarmList::TakenRow AlarmList::take(int row)
{
    // The empty result holds no record: remove() then deletes nothing, and putBack() answers it
    // with -1.
    if (row < 0 || row >= count())
        return {};
    Q_EMIT rowAboutToBeRemoved(row);
    Row &leaving = m_rows[std::size_t(row)];
    // The record must be moved out before the erase, which would otherwise destroy it with its
    // row.
    TakenRow taken{std::move(leaving.alarm), leaving.checked, row};
    m_rows.erase(m_rows.begin() + row);
    m_entriesStale = true;
    Q_EMIT rowRemoved(row);
    return taken;
}

int AlarmList::putBack(TakenRow taken)
{
    if (!taken.alarm)
        return -1;
    // count() itself is allowed, as inserting there appends: a row taken from 7 goes to 4 in a
    // list of four.
    const int row = qBound(0, taken.row, count());
    m_rows.insert(m_rows.begin() + row, describedRow(std::move(taken.alarm), taken.checked, DateTime::Now()));
    m_entriesStale = true;
    Q_EMIT rowInserted(row);
    return row;
}

void AlarmList::setChecked(int row, bool checked)
{
    if (row < 0 || row >= count() || m_rows[std::size_t(row)].checked == checked)
        return;
    m_rows[std::size_t(row)].checked = checked;
    m_entriesStale = true;
    Q_EMIT checkChanged(row);
}

void AlarmList::setText(int row, const QString &text)
{
    if (row < 0 || row >= count() || m_rows[std::size_t(row)].text == text)
        return;
    // The entries stay valid, since they carry no text.
    m_rows[std::size_t(row)].text = text;
    Q_EMIT textChanged(row);
}

void AlarmList::renewText(int row)
{
    const TAlarmSetting *alarm = alarmAt(row);
    if (!alarm)
        return;
    const TDateTime now = DateTime::Now();
    Row &renewed = m_rows[std::size_t(row)];
    renewed.describedDue = alarm->DescribedDueAsOf(now);
    renewed.text = alarm->DescribeAsOf(now);
    Q_EMIT textChanged(row);
}

void AlarmList::renewPastTexts(TDateTime now)
{
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const TDateTime described = m_rows[row].describedDue;
        // A row that names no firing holds -1 and is skipped; one due exactly at `now` keeps its
        // text.
        if (described >= 0 && described < now)
            renewText(int(row));
    }
}

const std::vector<AlarmListEntry> &AlarmList::entries() const
{
    if (m_entriesStale) {
        // The same vector is refilled, so a reference handed out earlier shows the new contents
        // too.
        m_entries.clear();
        m_entries.reserve(m_rows.size());
        for (const Row &row : m_rows)
            m_entries.push_back({row.alarm.get(), row.checked});
        m_entriesStale = false;
    }
    return m_entries;
}
