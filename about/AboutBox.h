#pragma once

#include "FR_About.h"

// The program's About box: the general About form with the program's title
// banner, the project's note and the version label moved and widened to take
// a longer number. One instance lives as long as the program; each About
// command shows it again, with whatever the user typed into the note.
class TFR_AboutBox : public TFR_About
{
    Q_OBJECT

public:
    explicit TFR_AboutBox(QWidget *parent = nullptr);

    // The note the box opens with.
    static QString noteText();
};
