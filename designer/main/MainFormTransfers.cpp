// The transfers between the main window's configuration and the controller, each through one
// connection window.

#include "designer/connection/TConnectForm.h"
#include "designer/connection/TConnectionSetsForm.h"
#include "designer/main/TMainForm.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

namespace designer {

void TMainForm::ComSetupsMenuClick() {
    TConnectionSetsForm dialog(this, HubLink(), *this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int com = 0;
    dialog.GetComNumber(com);
    if (com <= 0)
        return;
    ComNumber = com;
    if (HubLink())
        HubLink()->SetDATA(COM_PORT, std::to_string(com));
}

bool TMainForm::WithConnectWindow(const std::function<void(TConnectForm&, DeviceCommands&)>&) {
    ShowNotYetAvailable();
    return false;
}

void TMainForm::WriteEntitiesToDevice(TConnectForm&) {}
void TMainForm::ReadEntitiesFromDevice(TConnectForm&) {}
void TMainForm::ReadBusData(TConnectForm&) {}
void TMainForm::WriteBusData(TConnectForm&) {}
void TMainForm::ReadDeviceInfo(TConnectForm&) {}
void TMainForm::WriteDeviceInfo(TConnectForm&) {}

void TMainForm::ConfToHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::ConfFromHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::UpdateDevBtnClick() {
    WithConnectWindow({});
}
void TMainForm::BFromHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::BToHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::DevFromHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::DevToHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::ToHwBtnClick() {
    WithConnectWindow({});
}
void TMainForm::FromHwBtnClick() {
    WithConnectWindow({});
}

} // namespace designer
