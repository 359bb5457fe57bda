#pragma once

// "Tietoja ohjelmasta": the program's version, its name, the maker and the maker's web address.
// The same form is the start-up splash.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace common {

struct AboutContents {
    QString programName; // under the product name in the picture
    QString version;     // "Versio" label
    // The line "Tuki VX-310 versioon ... saakka."; empty hides it.
    QString supportText;
    // Applied once the form is built, before the version and support texts are set (a language
    // file can change the captions but not those two).
    std::function<void(QDialog*)> localise;
    // The hidden button that writes the form's texts as a language template.
    std::function<void(QDialog*)> saveTemplate;
};

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* MakerLine = "Kelvo Oy – rakennusautomaatio";
    static constexpr const char* WebAddress = "https://www.kelvo.example/";

    TAboutForm(QWidget* owner, AboutContents contents);

    // Borderless, on top, centred on the desktop, without the OK button.
    void MakeSplash();

    QPushButton* AboutBtnOk;
    QLabel* Image1;
    QLabel* VerLabel;
    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* TukiLabel;
    QLabel* Label5;
    QPushButton* Button1;
    QLabel* Label4;
    QLabel* Label6;

public slots:
    void Label1Click();
    void Button1Click();

private:
    AboutContents contents_;
};

} // namespace common
