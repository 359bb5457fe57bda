#pragma once

// The controller's message channel and its time-program variables, per bus address:
//
//   97  read: FF when the controller takes a message (00 while [Channel] Busy=1)
//   98  written with a 182-byte frame (21-byte sender, 161-byte text): its command is run and
//       the answer's parts are queued for the PC
//   45  read: bit 0x10 while a part waits
//   99  read: the first waiting part as a frame
//   55  written 254: acknowledged;  96 written 255: the first part is removed
//    1  read: 16 bytes, byte 8 the firmware version number (2.3.0 gives 230)
//    5  written [program 1-9, part 0-2]: selects what 6-9 carry
//    6  [mode high, low, timer high, low], part 0 only
//  7-9  byte 0, then one pair per row: 7 (0, day mask) or (month, day), 8 (hour, minute),
//       9 (0, state); 29 bytes for the 14 weekly rows, 21 for the 10 rows of parts 1 and 2;
//       7 is not used for part 1
//
// Commands on the channel and their answers: ChannelCommands.h.
//
// The scenario's [Channel] section (all optional):
//   Busy=0           97 never reads FF
//   Silent=0         commands are taken and never answered
//   Unterminated=0   answer texts fill their 161 bytes without a zero byte
//   OtherLetters=0   answers write Å å ä ö as 8E 8F E1 EF
//   PartLength=160   the longest part of an answer (100 to 160)
//   ExtraNames=      entries added after the programs in the program list ("Q1 Kopio=ON")

#include "sim/vx310sim/Frame.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxsim {

struct DeviceState;

inline constexpr uint8_t kVersionVariable = 1;
inline constexpr uint8_t kProgramSelectVariable = 5;
inline constexpr uint8_t kProgramModeVariable = 6;
inline constexpr uint8_t kProgramDaysVariable = 7;
inline constexpr uint8_t kProgramTimesVariable = 8;
inline constexpr uint8_t kProgramStatesVariable = 9;
inline constexpr uint8_t kMessageStatusVariable = 45;
inline constexpr uint8_t kMessageAckVariable = 55;
inline constexpr uint8_t kMessageClearVariable = 96;
inline constexpr uint8_t kMessageOutStatusVariable = 97;
inline constexpr uint8_t kMessageInVariable = 98;  // the PC writes its frame here
inline constexpr uint8_t kMessageOutVariable = 99; // the PC reads the controller's frame here
inline constexpr size_t kMessageSenderSize = 21;
inline constexpr size_t kMessageTextSize = 161;
inline constexpr size_t kMessageFrameSize = kMessageSenderSize + kMessageTextSize;
inline constexpr const char* kControllerSender = "+358401234567";

struct ChannelSettings {
    bool busy = false;
    bool silent = false;
    bool unterminated = false;
    bool otherLetters = false;
    size_t partLength = 160;
    std::string extraNames;
    bool operator==(const ChannelSettings&) const = default;
};

// What one bus address's channel holds.
struct ChannelState {
    std::deque<Bytes> waiting;       // frames for the PC, first one first
    std::vector<std::string> alarms; // the messages the controller sent on its own, in order
    uint8_t program = 0;             // selected by variable 5 (0: none yet)
    uint8_t part = 0;
};

struct VariableWrite {
    uint8_t busAddress = 0;
    uint8_t variable = 0;
    Bytes data;
};

bool isChannelVariable(uint8_t variable);

// The answer of a read or write of a channel or time-program variable. Nothing: an error answer.
// A write that the PC will not see answered (`delivered` false) changes nothing.
std::optional<Bytes> channelRead(DeviceState& device, uint8_t busAddress, uint8_t variable);

// A message the controller sends on its own (an alarm, Windows-1252): queued for the PC like an
// answer's part and kept among the address's alarms.
void postChannelMessage(DeviceState& device, uint8_t busAddress, const std::string& text);
bool channelWrite(DeviceState& device, uint8_t busAddress, uint8_t variable, const Bytes& data,
                  bool delivered);

} // namespace vxsim
