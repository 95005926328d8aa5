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

    // Object names as the design has them: "Image2" (the banner),
    // "LB_Version", "Memo1" (the text about the program), "Label1" (the
    // e-mail address), "Label2" (the home page), "SpeedButton1" (OK) and
    // "Image1" (the maker's logo).
    QLabel *bannerPicture = nullptr;
    QLabel *LB_Version = nullptr;
    QPlainTextEdit *aboutText = nullptr;
    QLabel *emailLabel = nullptr;
    QLabel *homepageLabel = nullptr;
    QToolButton *okButton = nullptr;
    QLabel *logoPicture = nullptr;
    TVersionInfoResource *VI_Resource = nullptr;

private:
    void createBottomStrip();
    void SpeedButton1Click();
};
