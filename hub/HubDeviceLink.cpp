#include "hub/HubDeviceLink.h"

#include "hub/HubClientTable.h"

#include <thread>

namespace hub {

HubDeviceLink::HubDeviceLink(LinkFunctions& link, Pause pause)
    : link_(link), pause_(std::move(pause)) {
    if (!pause_) {
        pause_ = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    }
}

void HubDeviceLink::Reset() {
    openCount_ = 0;
    portOpen_ = false;
    reopen_ = false;
    channel_ = 0;
    deviceWait_ = std::chrono::milliseconds{0};
}

bool HubDeviceLink::OpenPort() {
    if (link_.module_open() != 0) {
        return false;
    }
    if (link_.Open(CHANNEL_TYPE_SERIAL, channel_, 0, nullptr, nullptr, nullptr, nullptr) !=
        LINK_OK) {
        link_.module_close();
        return false;
    }
    portOpen_ = true;
    reopen_ = false;
    return true;
}

bool HubDeviceLink::ClosePort() {
    bool closed = link_.Close(CHANNEL_TYPE_SERIAL, channel_) == LINK_OK;
    bool released = link_.module_close() == 0;
    portOpen_ = false;
    return closed && released;
}

bool HubDeviceLink::EnsurePort() {
    if (portOpen_ && !reopen_) {
        return true;
    }
    if (portOpen_) {
        ClosePort(); // a dead port may refuse its close; it is opened anew all the same
    }
    return OpenPort();
}

bool HubDeviceLink::HubDeviceConnect() {
    if (openCount_ == 0) {
        if (!OpenPort()) {
            return false;
        }
        ++generation_;
    } else if (!EnsurePort()) {
        return false;
    }
    ++openCount_;
    return true;
}

bool HubDeviceLink::HubDeviceDisconnect() {
    if (openCount_ == 0) {
        return true;
    }
    if (openCount_ == 1) {
        // Whatever the result, kvcom's module is closed afterwards, so the link counts as
        // closed: a failed close must not leave a count that no disconnect brings to 0.
        bool closed = !portOpen_ || ClosePort();
        openCount_ = 0;
        reopen_ = false;
        return closed;
    }
    --openCount_;
    return true;
}

bool HubDeviceLink::HubForceDeviceClose() {
    if (openCount_ > 1) {
        openCount_ = 1;
    }
    return HubDeviceDisconnect();
}

bool HubDeviceLink::HubSetComNumber(int comNumber) {
    if (comNumber < 1 || comNumber > 256) {
        return false;
    }
    auto channel = static_cast<uint8_t>(comNumber - 1);
    if (channel == channel_) {
        return true;
    }
    if (openCount_ == 0) {
        channel_ = channel;
        return true;
    }
    // A close that fails leaves the channel and the count as they were; the port counts as
    // closed (kvcom's module is), so the next request or COM change opens it again.
    if (portOpen_ && !ClosePort()) {
        return false;
    }
    channel_ = channel;
    // A failed reopen leaves the link closed (count 0); the clients' requests fail until one of
    // them connects again.
    if (!OpenPort()) {
        openCount_ = 0;
        return false;
    }
    return true;
}

void HubDeviceLink::Wait() {
    if (deviceWait_.count() > 0) {
        pause_(deviceWait_);
    }
}

bool HubDeviceLink::Exchange(uint16_t index, uint8_t command, const uint8_t* data, uint16_t length,
                             uint8_t* answer, uint16_t* answerLength) {
    // Without a connect the request goes to the link as it is, which refuses it.
    if (openCount_ > 0 && !EnsurePort()) {
        return false;
    }
    if (link_.Write(CHANNEL_TYPE_SERIAL, channel_, index, command, data, length) != LINK_OK) {
        reopen_ = openCount_ > 0;
        return false;
    }
    Wait();
    uint16_t answerIndex = 0;
    uint8_t answerCommand = 0;
    uint8_t isResponse = 0;
    *answerLength = 0;
    uint16_t status = link_.Read(CHANNEL_TYPE_SERIAL, channel_, &answerIndex, &answerCommand,
                                 &isResponse, answer, answerLength);
    if (status != LINK_OK) {
        // A wrong sum or an error answer came from a live line; silence or a refusal may mean
        // the port is gone.
        reopen_ = openCount_ > 0 && status != LINK_BAD_SUM && status != LINK_ERROR_ANSWER;
        return false;
    }
    if (DeviceHoldsMessage(answerCommand) && table_ != nullptr) {
        table_->MessageWaiting = 1;
    }
    return true;
}

bool HubDeviceLink::HubSnvtRead(uint16_t index, uint8_t* data, uint16_t* length) {
    deviceWait_ = index >= kFirstSlaveIndex ? kSlaveReadWait : std::chrono::milliseconds{0};
    return Exchange(index, DEVICE_READ, nullptr, 0, data, length);
}

bool HubDeviceLink::HubSnvtWrite(uint16_t index, const uint8_t* data, uint16_t length) {
    // The serial frame describes at most LINK_MAX_DATA bytes; a longer write never reaches the
    // link.
    if (length > LINK_MAX_DATA) {
        return false;
    }
    deviceWait_ = index >= kFirstSlaveIndex ? kSlaveWriteWait : std::chrono::milliseconds{0};
    uint8_t scratch[LINK_READ_BUFFER_SIZE];
    uint16_t scratchLength = 0;
    return Exchange(index, DEVICE_WRITE, data, length, scratch, &scratchLength);
}

} // namespace hub
