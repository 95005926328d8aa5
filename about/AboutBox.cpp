/*
 * Turns the general About form into this program's box once the base constructor has built the
 * widgets and set the version text, replacing the caption, banner, label position and note.
 */
#include "AboutBox.h"

#include "Maker.h"

#include <QLabel>
#include <QPlainTextEdit>

TFR_AboutBox::TFR_AboutBox(QWidget *parent)
    : TFR_About(parent)
{
    setObjectName(QStringLiteral("FR_AboutBox"));
    // The window's name is its title, as the design has it, in every language.
    setCaption(QStringLiteral("FR_AboutBox"));
    bannerPicture->setPixmap(QPixmap(QStringLiteral(":/about/banner.png")));
    bannerPicture->setAccessibleName(tr("Restiq Alarm"));
    // The right edge stays where the base form put it, 312 + 21 = 280 + 53 = 333, so the label
    // gains 32 pixels to the left.
    placeVersionLabel(QRect(280, 32, 53, 13));
    aboutText->setPlainText(noteText());
}

// Each paragraph is its own translatable text, with the blank lines and the maker's lines kept
// outside so that no translation can drop or change them.
QString TFR_AboutBox::noteText()
{
    return tr("Hello! We wrote Restiq Alarm because we kept forgetting to get up from the "
              "computer. Long spells at the keyboard make wrists, backs and eyes hurt, and a "
              "clock that nudges you to take regular breaks is an easy way to avoid that.")
        + QStringLiteral("\n\n")
        + tr("We give it away for anyone to use, as a public service.")
        + QStringLiteral("\n\n")
        + tr("It may well help you, but it is only a tool, not the whole answer: looking after "
             "your productivity and your career takes good habits, a good chair and some "
             "common sense too.")
        + QStringLiteral("\n\n")
        + tr("There is no warranty of any kind. The only cost is a bit of disk space and "
             "memory, and your results may differ from ours.")
        + QStringLiteral("\n\n")
        + tr("If something hurts, please see a doctor. Don't wait for it to go away.")
        + QStringLiteral("\n\n")
        + tr("Take care, and enjoy your breaks!")
        + QLatin1Char('\n') + QStringLiteral(RESTIQ_MAKER)
        + QLatin1Char('\n') + QStringLiteral(RESTIQ_CONTACT_EMAIL);
}
