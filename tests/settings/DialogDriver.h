#pragma once

#include "settings/Settings.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

// Drives the preferences dialog as a user does: finds its controls by name,
// clicks them and types into them.
class DialogDriver
{
public:
    explicit DialogDriver(TSettings &dialog) : m_dialog(dialog) {}

    // Shows the dialog and gives it the focus, as the clock window's Setup does.
    bool show()
    {
        m_dialog.show();
        m_dialog.activateWindow();
        return QTest::qWaitForWindowActive(&m_dialog);
    }

    template <class Widget>
    Widget *control(const char *name) const
    {
        auto *widget = m_dialog.findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qFatal("The dialog has no control %s of the expected kind", name);
        return widget;
    }

    QWidget *currentPage() const { return control<QStackedWidget>("PC_Pages")->currentWidget(); }
    bool onListPage() const { return currentPage()->objectName() == QLatin1String("TS_Alarms"); }
    bool onDetailPage() const { return currentPage()->objectName() == QLatin1String("TS_AlarmDetail"); }

    void click(const char *buttonName) const
    {
        auto *button = control<QAbstractButton>(buttonName);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    bool isEnabled(const char *name) const { return control<QWidget>(name)->isEnabled(); }

    QListWidget *list() const { return control<QListWidget>("AlarmList"); }

    void clickRow(int row) const
    {
        const QRect rect = list()->visualItemRect(list()->item(row));
        // On the text, right of the check mark.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    }

    void doubleClickRow(int row) const
    {
        const QRect rect = list()->visualItemRect(list()->item(row));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    }

    int selectedRow() const
    {
        const QList<QListWidgetItem *> selected = list()->selectedItems();
        return selected.isEmpty() ? -1 : list()->row(selected.first());
    }

    QStringList itemTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << list()->item(row)->text();
        return texts;
    }

    // Replaces a field's text as the user does: click into it, select all, type.
    void retype(QWidget *field, const QString &text) const
    {
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }

private:
    TSettings &m_dialog;
};
