#pragma once

#include "desktop/Form.h"

class QPushButton;

// The About box. It shows the program's version; for now it is a plain window
// with its caption and an OK button that closes it.
class TFR_AboutBox : public TForm
{
    Q_OBJECT

public:
    explicit TFR_AboutBox(QWidget *parent = nullptr);

private:
    QPushButton *m_okButton = nullptr;
};
