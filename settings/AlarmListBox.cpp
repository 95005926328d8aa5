#include "AlarmListBox.h"

#include "alarm/AlarmSetting.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

// An item that owns its alarm record: whoever deletes the item (removing it,
// clearing the list, destroying the list) frees the record with it.
class AlarmListItem final : public QListWidgetItem
{
public:
    AlarmListItem(std::unique_ptr<TAlarmSetting> alarm, const QString &text)
        : QListWidgetItem(text, nullptr, UserType)
        , m_alarm(std::move(alarm))
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }

    TAlarmSetting *alarm() const { return m_alarm.get(); }

private:
    std::unique_ptr<TAlarmSetting> m_alarm;
};

AlarmListItem *alarmItem(QListWidgetItem *item)
{
    return item && item->type() == QListWidgetItem::UserType ? static_cast<AlarmListItem *>(item)
                                                             : nullptr;
}

} // namespace

TAlarmListBox::TAlarmListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);

    // A click raises the event even on the item that is already selected (the
    // program may have selected it); a selection moved by the keyboard raises
    // it as well. Selections made by the program do not.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_selectingByProgram)
            Q_EMIT userSelected();
    });
    connect(this, &QAbstractItemView::clicked, this, &TAlarmListBox::userSelected);

    // The entries are read every second; walking thousands of items for
    // them each time would cost more than the whole rest of a tick. They are
    // copied once and copied again after the list or a check mark changed.
    QAbstractItemModel *itemModel = model();
    const auto stale = [this] { m_entriesStale = true; };
    connect(itemModel, &QAbstractItemModel::rowsInserted, this, stale);
    connect(itemModel, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(itemModel, &QAbstractItemModel::rowsMoved, this, stale);
    connect(itemModel, &QAbstractItemModel::modelReset, this, stale);
    connect(itemModel, &QAbstractItemModel::layoutChanged, this, stale);
    connect(itemModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    m_entriesStale = true;
            });
}

TAlarmListBox::~TAlarmListBox()
{
    // The base class deletes the model only after this object's members are
    // gone, and the model announces that it empties itself: the handlers
    // above must not run then.
    model()->disconnect(this);
}

bool TAlarmListBox::sortsBefore(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

int TAlarmListBox::addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked)
{
    Q_ASSERT(alarm);
    const QString text = alarm->Describe();
    // After any items with an equal text, so that equal texts keep the order
    // in which they were added.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (sortsBefore(text, item(middle)->text()))
            high = middle;
        else
            low = middle + 1;
    }
    auto *newItem = new AlarmListItem(std::move(alarm), text);
    newItem->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    insertItem(low, newItem);
    return low;
}

void TAlarmListBox::removeAlarm(int row)
{
    QScopedValueRollback<bool> byProgram(m_selectingByProgram, true);
    delete takeItem(row);
}

TAlarmSetting *TAlarmListBox::alarmAt(int row) const
{
    const AlarmListItem *listItem = alarmItem(item(row));
    return listItem ? listItem->alarm() : nullptr;
}

bool TAlarmListBox::isChecked(int row) const
{
    const QListWidgetItem *listItem = item(row);
    return listItem && listItem->checkState() == Qt::Checked;
}

void TAlarmListBox::setChecked(int row, bool checked)
{
    if (QListWidgetItem *listItem = item(row))
        listItem->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TAlarmListBox::setItemText(int row, const QString &text)
{
    if (QListWidgetItem *listItem = item(row))
        listItem->setText(text);
}

int TAlarmListBox::selectedRow() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TAlarmListBox::selectRow(int row)
{
    QScopedValueRollback<bool> byProgram(m_selectingByProgram, true);
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

const std::vector<AlarmListEntry> &TAlarmListBox::entries() const
{
    if (m_entriesStale) {
        m_entries.clear();
        m_entries.reserve(count());
        for (int row = 0; row < count(); ++row)
            m_entries.push_back({alarmAt(row), isChecked(row)});
        m_entriesStale = false;
    }
    return m_entries;
}

void TAlarmListBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT editRequested();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TAlarmListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    Q_EMIT editRequested();
}
