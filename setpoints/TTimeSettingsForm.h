#pragma once

// "Kellonaika": the controller's clock read ("Hae") and set ("Vie") on the dialogue its creator
// opened. Each button opens the device once and releases it once.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace setpoints {

class SettingsPicker;

class TTimeSettingsForm : public QDialog {
    Q_OBJECT
public:
    TTimeSettingsForm(QWidget* owner, SettingsPicker& picker);

    QLineEdit* DateEdit;
    QLineEdit* TimeEdit;
    QPushButton* GetButton;
    QPushButton* SetButton;
    QStatusBar* StatusBar;

public slots:
    void GetButtonClick();
    void SetButtonClick();

private:
    // Opens the device for one button; false (with the message when the identifier was refused)
    // when nothing can be sent.
    bool Open();
    void Status(const QString& text);

    SettingsPicker& picker_;
};

} // namespace setpoints
