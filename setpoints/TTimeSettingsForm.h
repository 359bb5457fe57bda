#pragma once

// "Kellonaika": the controller's clock read ("Hae") and set ("Vie") on the dialogue its creator
// opened. Each button opens the device once and releases it once.

#include "common/ClockForm.h"

namespace setpoints {

class SettingsPicker;

class TTimeSettingsForm : public common::ClockForm {
    Q_OBJECT
public:
    TTimeSettingsForm(QWidget* owner, SettingsPicker& picker);

public slots:
    void GetButtonClick() override;
    void SetButtonClick() override;

private:
    // Opens the device for one button; false (with the message when the identifier was refused)
    // when nothing can be sent.
    bool Open();

    SettingsPicker& picker_;
};

} // namespace setpoints
