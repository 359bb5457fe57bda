#pragma once

// The numbers of the controller's message channel, named once for every program that speaks it.
// A text command goes to the controller as one MessageFrame on variables 97/98 of its bus
// address; the controller's answers come back as MessageFrames on 45/99 and are acknowledged
// on 55/96. Indexes are bus address * 256 + variable.
//
// The programs differ only in a few counts and in how an incoming message is announced; those
// are a ChannelRules value, so a second program adds its own rules here beside the scheduler's.

#include <chrono>
#include <cstdint>

namespace common {

enum ChannelVariable : int {
    MESSAGE_STATUS_SNVT = 45,     // read: bit 0x10 of the first byte = a message waits
    MESSAGE_ACK_SNVT = 55,        // written 254 after a message was read
    MESSAGE_CLEAR_SNVT = 96,      // written 255 after that: the message is gone
    MESSAGE_OUT_STATUS_SNVT = 97, // read: first byte 0xFF = the controller takes a message
    MESSAGE_OUT_SNVT = 98,        // written with one MessageFrame
    MESSAGE_IN_SNVT = 99,         // read: one incoming MessageFrame
};

inline constexpr uint8_t kMessageWaitingBit = 0x10;
inline constexpr uint8_t kOutChannelFree = 0xFF;
inline constexpr uint8_t kAcknowledgeByte = 254;
inline constexpr uint8_t kClearByte = 255;

// The link mode of a link through VX310Hub (the port number Open takes for it).
inline constexpr int kHubLinkMode = 100;
// The link mode of a link straight to the controller (Open takes its zero-based COM number).
inline constexpr int kDirectLinkMode = 101;

// Results of TPCConnection::Open.
enum OpenResult : int {
    OPEN_DONE = 5,
    OPEN_DEVICE_FAILED = 2,
    OPEN_NO_HUB = 3,
};

// Results of TPCConnection::GetSNVT.
enum ReceiveResult : int {
    RECEIVE_NONE = 0,
    RECEIVE_MESSAGE = 1,
    RECEIVE_LINK_LOST = 2,
};

struct ChannelRules {
    int sendPolls;          // out-status polls before a send gives up
    int failuresBeforeLost; // failed receive polls in a row that still give RECEIVE_NONE
    bool reserveMarksTaken; // ReserveDevice/ReleaseDevice also write/read DEVICE_TAKEN
    int tries;              // tries of each variable read or write
    std::chrono::milliseconds pollPause;       // after an out-status poll that found no room
    std::chrono::milliseconds readyPause;      // after the poll that found room
    std::chrono::milliseconds readRetryPause;  // after a failed read try
    std::chrono::milliseconds writeRetryPause; // after a failed write try
    int aliveTicks;                            // ticks between two liveness texts
    std::chrono::milliseconds tick;            // one tick of the keep-alive thread
    std::chrono::milliseconds settlePause;     // after the keep-alive thread was started
    // On the hub link, the hub's MESSAGE_WAITING item (asked after the status read) tells of a
    // waiting message instead of the status byte.
    bool announceByHubItem = false;
};

inline constexpr ChannelRules kSchedulerChannel{
    .sendPolls = 5,
    .failuresBeforeLost = 5,
    .reserveMarksTaken = true,
    .tries = 2,
    .pollPause = std::chrono::milliseconds(1000),
    .readyPause = std::chrono::milliseconds(10),
    .readRetryPause = std::chrono::milliseconds(200),
    .writeRetryPause = std::chrono::milliseconds(500),
    .aliveTicks = 5,
    .tick = std::chrono::milliseconds(1000),
    .settlePause = std::chrono::milliseconds(100),
};

inline constexpr ChannelRules kTextBenchChannel{
    .sendPolls = 3,
    .failuresBeforeLost = 3,
    .reserveMarksTaken = false,
    .tries = 2,
    .pollPause = std::chrono::milliseconds(1000),
    .readyPause = std::chrono::milliseconds(10),
    .readRetryPause = std::chrono::milliseconds(200),
    .writeRetryPause = std::chrono::milliseconds(500),
    .aliveTicks = 5,
    .tick = std::chrono::milliseconds(1000),
    .settlePause = std::chrono::milliseconds(100),
    .announceByHubItem = true,
};

} // namespace common
