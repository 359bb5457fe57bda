#pragma once

// The simulator's scenario: which bus addresses answer, what the controller starts with, and
// which faults it injects. A scenario file is an ini file (sections and keys matched without
// regard to case, values as written; a missing file or key gives the default):
//
//   [Device]
//   Addresses=0 3 17          bus addresses that answer, separated by blanks or commas
//                             (default 0); requests to any other address get no answer
//   Firmware=VX-310 2.4.9     the controller's type/version text (default "VX-310 2.4.9")
//   MessageWaiting=0          1: the controller holds a message for the PC from the start, so
//                             its answers carry the command byte 0xA0 instead of 0x80
//
//   [Serial]
//   Baud=0                    wire timing: each answer byte takes 10 bit times at this rate,
//                             as on an 8N1 line (0 or missing: answers go out at once)
//
//   [Values]                  starting data points, <bus address>.<variable>=<value>
//   0.120=ABC123              the value's bytes as written (Windows-1252)
//   3.12=hex:01 02 FF         or hex bytes after "hex:"
//
//   [Alarms]                  messages the controller sends on its own: <bus address>
//   1=0 30 Palovaroitin M8    <seconds after the start> <text>; queued on that address's
//                             message channel once due (and by SMS at address 0, with a GSM
//                             modem cable)
//
//   [Gsm]                     the GSM modem cable (--gsm-com), all optional:
//   Number=+358401234567      the number the controller sends its messages to
//   OverlongLine=0            1: after the start-up, one line of 257 bytes with no end
//   UnquotedSend=0            1: the first message goes with AT+CMGS=<number> (no quotes, no
//                             '>' awaited)
//
//   [Fault <name>]            any number of sections whose names begin with "Fault"; each one
//   Kind=Delay                is a fault of one kind (below), applied in file order
//   Address=3                 only requests to this bus address (default: any)
//   Variable=252              only requests of this variable (default: any)
//   Command=read              only reads (0x81) or only writes (0x82) (default: both)
//   Skip=0                    let this many matching requests pass unharmed first
//   Count=1                   then act on this many matching requests and expire
//                             (default 0: act on every matching request)
//   Milliseconds=800          Delay: the pause before the answer (default 1000)
//                             Trickle: the pause between the answer's bytes (default 20)
//   Bytes=FF 13 00            Noise: the bytes sent before the answer (default "FF 55 00")
//   AnswerCommand=81          ErrorAnswer: the answer's command byte in hex, odd (default 81)
//
// Fault kinds: NoAnswer (the request is not answered), WrongSum (the answer's sum is off by
// one), ErrorAnswer (the answer carries an odd command byte and no data), Noise (bytes before
// the answer's 0x02), Delay (the answer comes late), Trickle (the answer comes byte by byte).
// Several faults may act on one request; NoAnswer wins over the others. Only requests that
// would be answered count for Skip and Count (a request to a silent address or with a wrong
// sum counts for none). Unknown sections, keys or kinds are errors, named in the message.
// The sections of the controller's conversations are described in ControllerState.h.

#include "sim/vx310sim/ControllerState.h"
#include "sim/vx310sim/Frame.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vxsim {

enum class FaultKind { NoAnswer, WrongSum, ErrorAnswer, Noise, Delay, Trickle };

struct Fault {
    FaultKind kind = FaultKind::NoAnswer;
    std::string name;                  // the section's name, for messages
    std::optional<uint8_t> busAddress; // nothing: any
    std::optional<uint8_t> variable;   // nothing: any
    std::optional<uint8_t> command;    // kReadRequest or kWriteRequest; nothing: both
    unsigned skip = 0;
    unsigned count = 0; // 0: every matching request
    std::chrono::milliseconds duration{0};
    Bytes noise{0xFF, 0x55, 0x00};
    uint8_t answerCommand = kAnswerError;

    static Fault make(FaultKind kind);
    bool matches(const Frame& request) const;
};

const char* faultKindName(FaultKind kind);
std::optional<FaultKind> faultKindFromName(const std::string& name);

struct ScenarioAlarm {
    uint8_t busAddress = 0;
    std::chrono::seconds after{0}; // after the simulator's start
    std::string text;
    bool operator==(const ScenarioAlarm&) const = default;
};

struct GsmSettings {
    std::string number = "+358401234567";
    bool overlongLine = false;
    bool unquotedSend = false;
    bool operator==(const GsmSettings&) const = default;
};

struct Scenario {
    std::set<uint8_t> busAddresses{0};
    std::string firmwareText = "VX-310 2.4.9";
    bool messageWaiting = false;
    unsigned baud = 0; // 0: no wire timing
    std::vector<std::pair<uint16_t, Bytes>> values;
    std::vector<Fault> faults;
    std::vector<ScenarioAlarm> alarms;
    GsmSettings gsm;
    // The controller's own sections (ControllerState.h); Firmware above is its type/version.
    ControllerState controller;

    // Reads a scenario file. A missing file is an error (a scenario was asked for by name).
    static std::optional<Scenario> load(const std::string& path, std::string* error);
};

} // namespace vxsim
