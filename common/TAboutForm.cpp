/*
 * Builds the about dialog in code and can turn it into the start-up splash. The constructor makes
 * the widgets, lays them out, connects them, lets the caller's localise function change the
 * captions, and sets the version and support texts last. MakeSplash then changes the finished
 * form. The caller's texts and functions are kept in contents_ for as long as the form lives.
 */
#include "common/TAboutForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace common {

TAboutForm::TAboutForm(QWidget* owner, AboutContents contents)
    : QDialog(owner), contents_(std::move(contents)) {
    setObjectName("AboutForm");
    setWindowTitle(QString::fromUtf8("Tietoja ohjelmasta"));
    // The form is the parent of each label and deletes it.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    AboutBtnOk = new QPushButton(QStringLiteral("OK"), this);
    AboutBtnOk->setObjectName("AboutBtnOk");
    AboutBtnOk->setDefault(true);
    Image1 = label("Image1", QString());
    // The picture is rich text, so the program's name is escaped: a '<' or '&' in it shows as a
    // character and does not act as markup.
    Image1->setText(QStringLiteral("<span style='font-size:22pt;font-weight:bold;color:#1d4f91'>"
                                   "KELVO VX-310</span><br><span style='font-size:12pt'>%1</span>")
                        .arg(contents_.programName.toHtmlEscaped()));
    Image1->setTextFormat(Qt::RichText);
    Image1->setAlignment(Qt::AlignCenter);
    VerLabel = label("VerLabel", QString());
    Label3 = label("Label3", QString::fromUtf8(MakerLine));
    Label1 = label("Label1", QString::fromLatin1(WebAddress));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("color: #1d4f91; text-decoration: underline;"));
    Label2 = label("Label2", QString::fromUtf8("Tuki VX-310 versioon"));
    TukiLabel = label("TukiLabel", QString());
    Label5 = label("Label5", QStringLiteral("_______________"));
    Button1 = new QPushButton(QStringLiteral("Tallennusnappi"), this);
    Button1->setObjectName("Button1");
    Button1->setVisible(false);
    Label4 = label("Label4", QStringLiteral("Versio"));
    Label6 = label("Label6", QStringLiteral("saakka."));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    auto* version = new QHBoxLayout;
    version->addWidget(Label4);
    version->addWidget(VerLabel);
    version->addStretch();
    layout->addLayout(version);
    auto* support = new QHBoxLayout;
    support->addWidget(Label2);
    support->addWidget(TukiLabel);
    support->addWidget(Label6);
    support->addStretch();
    layout->addLayout(support);
    layout->addWidget(Label5);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(AboutBtnOk);
    layout->addLayout(buttons);
    // The form takes the size its layout asks for and the user cannot change it, so it closes up
    // when the support line is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(AboutBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);
    connect(Label1, &QLabel::linkActivated, this, &TAboutForm::Label1Click);
    // linkActivated comes only from an anchor in the text, so the plain address set above is
    // replaced by a link. The label does not open it by itself, which leaves that to Label1Click.
    Label1->setText(QStringLiteral("<a href='%1'>%1</a>").arg(QString::fromLatin1(WebAddress)));
    Label1->setTextFormat(Qt::RichText);

    if (contents_.localise)
        contents_.localise(this);
    // Set after the language file, which cannot change them.
    VerLabel->setText(contents_.version);
    TukiLabel->setText(contents_.supportText);
    const bool hasSupport = !contents_.supportText.isEmpty();
    // The support sentence is split over three labels, which must be shown or hidden together.
    for (QLabel* l : {Label2, TukiLabel, Label6})
        l->setVisible(hasSupport);
}

void TAboutForm::MakeSplash() {
    AboutBtnOk->setVisible(false);
    // This replaces all window flags and hides a window that is already visible, so MakeSplash
    // belongs before show.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The size must be final before the centring, which subtracts half of it: a 400 by 300 form on
    // a screen centred at (960, 540) moves to (761, 391).
    adjustSize();
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutForm::Label1Click() {
    const QUrl url(QString::fromLatin1(WebAddress));
    // Only web schemes are handed to the desktop, which would open other kinds of URL with other
    // programs.
    if (url.scheme() == u"https" || url.scheme() == u"http")
        QDesktopServices::openUrl(url);
}

// Does nothing when the caller gave no saveTemplate function.
void TAboutForm::Button1Click() {
    if (contents_.saveTemplate)
        contents_.saveTemplate(this);
}

} // namespace common
