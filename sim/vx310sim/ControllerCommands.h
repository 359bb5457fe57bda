#pragma once

// The controller's conversation commands in the device's text-command table: "ACO", "PAR",
// "485" and "IARC" answered from DeviceState::controller (ControllerLanguage.h), with the
// device's letter codes both ways. The dialogue's own ACO commands (TextDialogue.h: the
// protection check and the lists a test sets up) answer first; the rest come here.
//
// The service code, device identifier and SIM PIN are variables 7, 120 and 154 of the bus
// address, where the protection check reads them: they are taken from there before each command
// and written back after it.

#include "sim/vx310sim/TextCommands.h"

namespace vxsim {

struct DeviceState;

// Call after addTextDialogueCommands.
void addControllerCommands(TextCommandTable& table);

// Writes a scenario's own code, identifier and PIN (those not the defaults) to variables 7, 120
// and 154 of every answering address that has none; a slave listed among the bus devices gets
// that device's identifier.
void publishProtection(DeviceState& device);

} // namespace vxsim
