#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A titled box of radio buttons, one per item, read and set by the index of
// the chosen item; -1 means that no item is chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)

public:
    explicit TRadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    int count() const;
    int itemIndex() const;
    // An index below -1 chooses none; one past the last item chooses the last.
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

Q_SIGNALS:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};
