#include "AlarmListBox.h"

#include "alarm/AlarmList.h"
#include "alarm/AlarmSetting.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Rows no wider than the list: a row too long for it is cut at the list's
// edge ("…"), and its tooltip shows it whole, rather than the whole list
// scrolling sideways for one long message.
class ListWidthDelegate : public QStyledItemDelegate
{
public:
    explicit ListWidthDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(qMin(size.width(), m_view->viewport()->width()));
        return size;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

TAlarmListBox::TAlarmListBox(AlarmList &alarms, QWidget *parent)
    : QListWidget(parent)
    , m_alarms(alarms)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new ListWidthDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    // The list keeps its own order; QListWidget's sorting would move an
    // edited item at once.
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
    connect(this, &QListWidget::itemChanged, this, &TAlarmListBox::itemCheckChanged);

    {
        QScopedValueRollback<bool> following(m_following, true);
        for (int row = 0; row < m_alarms.count(); ++row)
            insertRow(row);
    }
    connect(&m_alarms, &AlarmList::rowInserted, this, &TAlarmListBox::insertRow);
    connect(&m_alarms, &AlarmList::rowAboutToBeRemoved, this, &TAlarmListBox::removeRow);
    connect(&m_alarms, &AlarmList::checkChanged, this, &TAlarmListBox::showCheck);
    connect(&m_alarms, &AlarmList::textChanged, this, &TAlarmListBox::showText);
}

TAlarmListBox::~TAlarmListBox() = default;

void TAlarmListBox::insertRow(int row)
{
    QScopedValueRollback<bool> following(m_following, true);
    auto *item = new QListWidgetItem(shownText(row));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(m_alarms.isChecked(row) ? Qt::Checked : Qt::Unchecked);
    insertItem(row, item);
}

void TAlarmListBox::removeRow(int row)
{
    QScopedValueRollback<bool> following(m_following, true);
    QScopedValueRollback<bool> byProgram(m_selectingByProgram, true);
    delete takeItem(row);
}

void TAlarmListBox::showCheck(int row)
{
    QScopedValueRollback<bool> following(m_following, true);
    if (QListWidgetItem *listItem = item(row))
        listItem->setCheckState(m_alarms.isChecked(row) ? Qt::Checked : Qt::Unchecked);
}

void TAlarmListBox::showText(int row)
{
    QScopedValueRollback<bool> following(m_following, true);
    if (QListWidgetItem *listItem = item(row))
        listItem->setText(shownText(row));
}

QString TAlarmListBox::shownText(int row) const
{
    const QString text = m_alarms.textAt(row);
    const TAlarmSetting *alarm = m_alarms.alarmAt(row);
    // A repeating alarm's text names its message already.
    if (!alarm || alarm->Repeating || alarm->Message.trimmed().isEmpty())
        return text;
    // One line, however the message came into the settings file.
    const QString message = alarm->Message.simplified();
    return tr("%1, \"%2\"", "an alarm's time, then its message").arg(text, message);
}

void TAlarmListBox::itemCheckChanged(QListWidgetItem *changed)
{
    if (m_following)
        return;
    const int changedRow = row(changed);
    const bool checked = changed->checkState() == Qt::Checked;
    if (m_alarms.isChecked(changedRow) == checked)
        return;
    m_alarms.setChecked(changedRow, checked);
    Q_EMIT checkToggledByUser(changedRow);
}

TAlarmSetting *TAlarmListBox::alarmAt(int row) const
{
    return m_alarms.alarmAt(row);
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

void TAlarmListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        Q_EMIT undoRequested();
        event->accept();
        return;
    }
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

bool TAlarmListBox::showsWhole(QListWidgetItem *listItem)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(listItem);
    option.text = listItem->text();
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect textArea = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The part of the text's room the viewport shows, less the margins the
    // style draws the text within.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = textArea.intersected(viewport()->rect()).width() - 2 * margin;
    return option.fontMetrics.horizontalAdvance(option.text) <= room;
}

bool TAlarmListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    QListWidgetItem *hovered = itemAt(help->pos());
    if (hovered && !showsWhole(hovered))
        QToolTip::showText(help->globalPos(), hovered->text(), viewport(), visualItemRect(hovered));
    else
        QToolTip::hideText();
    return true;
}
