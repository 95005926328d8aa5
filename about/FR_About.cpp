#include "FR_About.h"

#include "Maker.h"
#include "VersionInfoResource.h"

#include "desktop/ContrastStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// The strips' frames: a lowered bevel inside a border of two pixels.
constexpr int frameBorder = 2;
constexpr int bevelWidth = 1;

QWidget *plainPanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    return panel;
}

// A sunken frame filling its parent, and the white panel inside it that holds
// a picture; gives the white panel.
QWidget *sunkenWhitePanel(QWidget *parent, const QString &frameName, const QString &innerName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(frameName);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(bevelWidth);
    frame->setGeometry(QRect(QPoint(0, 0), parent->size()).adjusted(frameBorder, frameBorder, -frameBorder, -frameBorder));

    auto *inner = plainPanel(frame, innerName, frame->contentsRect());
    QPalette white = inner->palette();
    white.setColor(QPalette::Window, Qt::white);
    inner->setPalette(white);
    inner->setAutoFillBackground(true);
    return inner;
}

QLabel *pictureFilling(QWidget *parent, const QString &name)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(QRect(QPoint(0, 0), parent->size()));
    return picture;
}

QLabel *colouredLabel(QWidget *parent, const QString &name, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The fonts Qt picks are wider than the design's: a label never cuts its
// text, but grows to it around its designed centre, staying inside
// [stripLeft, stripRight).
void placeCentred(QLabel *label, const QRect &design, int stripLeft, int stripRight)
{
    const QFontMetrics metrics(label->font());
    const int width = qMin(qMax(design.width(), metrics.horizontalAdvance(label->text()) + 2), stripRight - stripLeft);
    const int height = qMax(design.height(), metrics.height());
    const int left = qBound(stripLeft, design.center().x() + 1 - width / 2, stripRight - width);
    label->setGeometry(left, design.top(), width, height);
}

} // namespace

TFR_About::TFR_About(QWidget *parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("FR_About"));
    // The window's name is its title, as the design has it, in every language.
    setCaption(QStringLiteral("FR_About"));
    // The design's font, 11 pixels high; where the face is missing Qt draws
    // with the nearest one.
    QFont designFont(QStringLiteral("MS Sans Serif"));
    designFont.setPixelSize(11);
    setFont(designFont);
    setFixedSize(clientSize);
    setPosition(poDesigned);
    setFramePosition(QPoint(275, 137));

    // The banner strip.
    QWidget *Panel4 = plainPanel(this, QStringLiteral("Panel4"), QRect(0, 0, clientSize.width(), 57));
    QWidget *Panel6 = sunkenWhitePanel(Panel4, QStringLiteral("Panel5"), QStringLiteral("Panel6"));
    bannerPicture = pictureFilling(Panel6, QStringLiteral("Image2"));
    // Red as designed, a shade darker: pure red on the white panel is a
    // little too faint for small text.
    LB_Version = colouredLabel(Panel6, QStringLiteral("LB_Version"),
                               ContrastStyle::readableOn(Qt::red, Panel6->palette().color(QPalette::Window)),
                               Qt::AlignRight);
    LB_Version->setText(QStringLiteral("vX.y"));
    placeVersionLabel(QRect(312, 32, 21, 13));

    aboutText = new QPlainTextEdit(this);
    aboutText->setObjectName(QStringLiteral("Memo1"));
    aboutText->setGeometry(0, 57, clientSize.width(), 144);
    aboutText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    aboutText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    aboutText->setTabChangesFocus(true);
    aboutText->setAccessibleName(tr("About this program"));

    createBottomStrip();

    VI_Resource = new TVersionInfoResource(this);
    VI_Resource->setObjectName(QStringLiteral("VI_Resource"));
    VI_Resource->setShowResource(allPreDefs & TPreDefs(~preDefBit(pdFileVersion)));
    VI_Resource->Loaded();

    FormCreate();
}

// The bottom strip: the contact lines, the OK button and the logo.
void TFR_About::createBottomStrip()
{
    QWidget *Panel3 = plainPanel(this, QStringLiteral("Panel3"), QRect(0, 201, clientSize.width(), 70));
    constexpr int logoWidth = 125;
    QWidget *Panel1 = plainPanel(Panel3, QStringLiteral("Panel1"),
                                 QRect(Panel3->width() - logoWidth, 0, logoWidth, Panel3->height()));
    QWidget *Panel2 = sunkenWhitePanel(Panel1, QStringLiteral("Panel1Frame"), QStringLiteral("Panel2"));
    logoPicture = pictureFilling(Panel2, QStringLiteral("Image1"));
    logoPicture->setPixmap(QPixmap(QStringLiteral(":/about/logo.png")));
    logoPicture->setAccessibleName(tr("%1 logo").arg(QStringLiteral(RESTIQ_MAKER)));

    // Plain text: the lines tell where to reach the maker, they open nothing.
    // Blue as designed, made lighter where a dark colour scheme would swallow
    // it.
    const QColor contactColour = ContrastStyle::readableOn(Qt::blue, Panel3->palette().color(QPalette::Window));
    homepageLabel = colouredLabel(Panel3, QStringLiteral("Label2"), contactColour, Qt::AlignHCenter);
    homepageLabel->setTextFormat(Qt::PlainText);
    homepageLabel->setText(QStringLiteral(RESTIQ_HOMEPAGE));
    placeCentred(homepageLabel, QRect(25, 8, 180, 13), 0, Panel1->x());
    emailLabel = colouredLabel(Panel3, QStringLiteral("Label1"), contactColour, Qt::AlignHCenter);
    emailLabel->setTextFormat(Qt::PlainText);
    emailLabel->setText(QStringLiteral(RESTIQ_CONTACT_EMAIL));
    placeCentred(emailLabel, QRect(69, 25, 92, 13), 0, Panel1->x());

    okButton = new QToolButton(Panel3);
    okButton->setObjectName(QStringLiteral("SpeedButton1"));
    okButton->setAutoRaise(true);
    // Reached with Tab and pressed with Space, for those who work without a mouse.
    okButton->setFocusPolicy(Qt::TabFocus);
    okButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QIcon tick;
    tick.addPixmap(QPixmap(QStringLiteral(":/about/tick.png")), QIcon::Normal);
    tick.addPixmap(QPixmap(QStringLiteral(":/about/tick-disabled.png")), QIcon::Disabled);
    okButton->setIcon(tick);
    okButton->setIconSize(QSize(16, 16));
    okButton->setText(tr("OK"));
    okButton->setGeometry(75, 44, 81, 25);
    // A translation longer than the design's "OK" widens the button around
    // its centre rather than being cut.
    const int buttonWidth = qMax(81, okButton->sizeHint().width());
    okButton->setGeometry(qMax(0, 75 + 40 - buttonWidth / 2), 44, buttonWidth, 25);
    connect(okButton, &QToolButton::clicked, this, &TFR_About::SpeedButton1Click);
}

void TFR_About::FormCreate()
{
    const TVersionNumberInformation &version = VI_Resource->FileVersionNumber();
    LB_Version->setText(QStringLiteral("v%1.%2").arg(version.Part(0)).arg(version.Part(1)));
    placeVersionLabel(LB_Version->geometry());
}

void TFR_About::placeVersionLabel(const QRect &geometry)
{
    // Right-justified in the banner's corner: a wider text grows to the left.
    const QFontMetrics metrics(LB_Version->font());
    const int width = qMin(qMax(geometry.width(), metrics.horizontalAdvance(LB_Version->text()) + 2), geometry.right() + 1);
    LB_Version->setGeometry(geometry.right() + 1 - width, geometry.top(), width, qMax(geometry.height(), metrics.height()));
}

void TFR_About::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    // The note takes the keyboard first; Tab goes on to OK.
    aboutText->setFocus(Qt::OtherFocusReason);
}

void TFR_About::SpeedButton1Click()
{
    done(QDialog::Accepted);
}
