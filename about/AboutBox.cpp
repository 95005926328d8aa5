#include "AboutBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFR_AboutBox::TFR_AboutBox(QWidget *parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("FR_AboutBox"));
    setCaption(QStringLiteral("FR_AboutBox"));
    setPosition(poScreenCenter);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(buttons);
}
