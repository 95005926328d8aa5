#include "AboutBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFR_AboutBox::TFR_AboutBox(QWidget *parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("FR_AboutBox"));
    setCaption(tr("FR_AboutBox"));
    setPosition(poScreenCenter);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(buttons);
}
