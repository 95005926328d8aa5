#pragma once

#include "desktop/Form.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TVersionInfoResource;

// A general About form: a banner strip with the version, a note the user may
// scroll and even type into, a bottom strip with the maker's two contact
// lines, an OK button and the maker's logo. The version comes from the
// program's own version data; the program's About box (AboutBox.h) supplies
// the banner and the note.
class TFR_About : public TForm
{
    Q_OBJECT

public:
    explicit TFR_About(QWidget *parent = nullptr);

    // The design's client area.
    static constexpr QSize clientSize{346, 271};

protected:
    // Sets the version label from the version data read at construction;
    // the derived box calls it once its own design is in place.
    void FormCreate();
    // Moves and widens the version label in the banner.
    void placeVersionLabel(const QRect &geometry);

    void showEvent(QShowEvent *event) override;

    QLabel *Image2 = nullptr;
    QLabel *LB_Version = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Image1 = nullptr;
    TVersionInfoResource *VI_Resource = nullptr;

private:
    void createBottomStrip();
    void SpeedButton1Click();
};
