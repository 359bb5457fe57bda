#pragma once

// "Tietoja ohjelmasta": the program's version, the newest controller firmware it supports and
// the maker's web address. The same form is the start-up splash.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace designer {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* ProgramVersion = "1.6.4.1";
    static constexpr const char* WebAddress = "https://www.kelvo.example/";

    TAboutForm(QWidget* owner, const QString& supportText, const QString& programFolder);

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
    QString programFolder_;
};

} // namespace designer
