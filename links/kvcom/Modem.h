#pragma once

// AT-style modem commands on kvcom's serial port: one command and its result word, a list of
// init commands and the dial, and the hang-up.
//
// A command list holds commands separated by ';'; an empty command (two ';' in a row, or a
// leading ';') is one extra pause of the port's command delay. A command with a carriage return
// expects a result word; one without is sent, its answer given a 1-second wait whose result is
// ignored, and it counts as OK.

#include "links/kvcom/SerialPort.h"

#include <cstddef>
#include <string>

namespace kvcom {

enum ModemResult {
    MODEM_BUSY_LOCAL = 1, // another modem command is in progress
    MODEM_TIMEOUT = 3,
    MODEM_OK = 5,
    MODEM_NO_CARRIER = 6,
    MODEM_ERROR = 7,
    MODEM_NO_DIAL = 8,
    MODEM_BUSY = 9,
    MODEM_NO_ANSWER = 10,
    MODEM_RING = 11,
    MODEM_CONNECT = 12,
};

// The first result word in the answer, scanning from its start; 0 when there is none.
int FindModemResult(const char* answer, size_t length);

// Sends one command unchanged and waits up to `seconds` (at least 1) for a result word. The
// answer buffer receives what the modem sent (at most size - 1 bytes, zero-terminated).
int SendModemCommand(SerialPort& port, const std::string& command, char* answer, size_t size,
                     int seconds);

// 0 dialled, 1 failed. With an empty dial command the dial succeeds without marking the line
// connected.
int DialModem(SerialPort& port, const std::string& initCommands, const std::string& dialCommand,
              int seconds);

// 0 hung up (the line is no longer marked connected), 1 failed.
int HangUpModem(SerialPort& port, const std::string& hangUpCommands, int seconds);

} // namespace kvcom
