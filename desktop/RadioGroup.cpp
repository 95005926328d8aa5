/*
 * Builds a column of exclusive radio buttons whose ids in the button group equal their positions
 * in the list, so an id serves directly as an item index. A click and setItemIndex() both reach
 * itemIndexChanged through the group's idToggled signal; clearing the choice takes a path of its
 * own.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        m_buttons.append(button);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // Moving the choice toggles two buttons, the old one off and the new one on; passing on just
    // the checked one gives one signal per change.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemIndexChanged(id);
    });
}

int TRadioGroup::count() const
{
    return m_buttons.size();
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // With three items, 7 becomes 2 and -5 becomes -1; with no items the upper bound is itself -1,
    // so nothing is indexed below.
    index = qBound(-1, index, count() - 1);
    if (index == itemIndex())
        return;
    if (index < 0) {
        // An exclusive group cannot uncheck its last button by itself.
        m_group->setExclusive(false);
        for (QRadioButton *button : qAsConst(m_buttons))
            button->setChecked(false);
        m_group->setExclusive(true);
        // The idToggled handler drops unchecks, so this change has to be announced by hand.
        Q_EMIT itemIndexChanged(-1);
        return;
    }
    m_buttons.at(index)->setChecked(true);
}

QRadioButton *TRadioGroup::button(int index) const
{
    // Gives null for an index out of range, including -1.
    return m_buttons.value(index);
}
