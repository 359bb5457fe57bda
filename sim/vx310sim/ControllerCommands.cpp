/*
 * Connects the controller's conversation to the text-command table and keeps its protection
 * strings in step with the variable store. One ControllerState serves every bus address, while the
 * store holds a set of strings for each, so a command runs as pull, answer, push on the same
 * address. publishProtection fills the store beforehand, so that the first pull finds the right
 * identifier.
 */
#include "sim/vx310sim/ControllerCommands.h"

#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/TextDialogue.h"

#include <memory>

namespace vxsim {

namespace {

// Ties a variable number to the ControllerState member it mirrors, so that pull, push and publish
// run over the same table.
struct ProtectionField {
    uint8_t variable;
    std::string ControllerState::*field;
    const char* defaultValue;
};
const ProtectionField kProtection[] = {
    {kServiceCodeParameter, &ControllerState::serviceCode, "1234"},
    {kDeviceIdParameter, &ControllerState::deviceId, "AB12"},
    {kPinParameter, &ControllerState::pin, "0000"},
};

void pullProtection(DeviceState& device, uint8_t busAddress) {
    for (const auto& p : kProtection) {
        if (auto value = device.store.value(dataIndex(busAddress, p.variable))) {
            // Stored text may be padded with zero bytes: it is cut at the first, and kept whole
            // when there is none. A variable missing from the store leaves the member as it was.
            std::string text(value->begin(), value->end());
            device.controller.*p.field = text.substr(0, text.find('\0'));
        }
    }
}

void pushProtection(DeviceState& device, uint8_t busAddress) {
    for (const auto& p : kProtection) {
        const std::string& text = device.controller.*p.field;
        device.store.setValue(dataIndex(busAddress, p.variable), Bytes(text.begin(), text.end()));
    }
}

} // namespace

void publishProtection(DeviceState& device) {
    // A slave among the bus devices has its own identifier; once one has, the master's is
    // written too, so that a command at the slave's address does not leave the slave's
    // identifier behind for the master's next one.
    bool slaves = false;
    for (uint8_t address : device.busAddresses) {
        slaves = slaves || device.controller.busDeviceAt(address);
    }
    for (uint8_t address : device.busAddresses) {
        const SimBusDevice* slave = device.controller.busDeviceAt(address);
        for (const auto& p : kProtection) {
            const bool id = p.field == &ControllerState::deviceId;
            const std::string& text = id && slave ? slave->id : device.controller.*p.field;
            // With the master at AB12 and a slave CD34, both identifiers are written although AB12
            // is the default; a PIN of 0000 is not.
            const bool publish = text != p.defaultValue || (id && slaves);
            if (publish && !device.store.value(dataIndex(address, p.variable))) {
                device.store.setValue(dataIndex(address, p.variable),
                                      Bytes(text.begin(), text.end()));
            }
        }
    }
}

void addControllerCommands(TextCommandTable& table) {
    auto dialogue = std::make_shared<TextCommandTable>();
    addTextDialogueCommands(*dialogue);
    // The lambda shares ownership of the dialogue table, which therefore outlives this function.
    auto handler = [dialogue](const TextCommandContext& context) {
        DeviceState& device = context.device;
        if (context.keyword == "ACO") {
            std::string answer = dialogue->dispatch(device, context.busAddress, context.command);
            if (answer != kUnknownCommandAnswer) {
                return answer;
            }
        }
        device.controller.firmwareText = device.firmwareText;
        pullProtection(device, context.busAddress);
        auto answer = answerControllerCommand(device.controller, context.command);
        // Pushed even when the command was not recognised, before the answer is examined.
        pushProtection(device, context.busAddress);
        if (!answer) {
            return std::string(kUnknownCommandAnswer);
        }
        if (!answer->terminated) {
            device.unterminatedAnswers.insert(context.busAddress);
        }
        return toDeviceLetters(answer->text);
    };
    for (const char* keyword : {"ACO", "PAR", "485", "IARC"}) {
        table.add(keyword, handler);
    }
}

} // namespace vxsim
