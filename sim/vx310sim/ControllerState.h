#pragma once

// What the simulated controller knows that the designer's conversations read and write: its
// function entities, measurement names, bus devices and transfers, receiving status points,
// parameters, alarm list, protection and DIP switch. Texts are Windows-1252 bytes (the letters
// Ä Ö ä ö Å å and '_' as themselves, not in their device codes).
//
// A scenario file gives the starting state in these sections (all optional):
//
//   [Controller]
//   ServiceCode=1234          the service code (PAR 7), default 1234
//   DeviceId=AB12             the device identifier (PAR 120), default AB12
//   Pin=0000                  the SIM PIN (PAR 154), default 0000
//   Serial=12345              the serial number (PAR 5), default 12345
//   OwnerName=Kiinteistö Oy   the owner's name (PAR 10)
//   OwnerAddress=Katu 1       the owner's address (PAR 8)
//   Dip=128                   the DIP switch as a number, default 128 (switch 8 on: master)
//   PageLength=249            the longest answer text of a list page, default 249
//   BusyEcho=0                this many answers to "PAR RD" repeat the command text first
//   ReadOnlyParameters=7 120  "PAR WR" of these numbers is refused
//   Clock=07.03.2026 09:05    the device clock at start ("ACO KELLO"), default the system's
//   SmsCentreName=VIESTIKESKUS
//   SmsCentreNumber=+358405202999
//   RefusedWrites=MITTAUKSET  writes of these keywords are answered "Virhe!" and change nothing
//                             (MITTAUKSET, H\xC4L.NUMEROT, *SYS)
//
//   [Entities]                one entity line per key, in list order (keys are not used)
//   1=VO-01 Ulkovalot=M1F01R1F29
//
//   [Refusals]                short name = how the controller treats that entity's commands:
//   VO-02=taken               "Tunnus varattu" and no change
//                             (others: invalid, badname, code, unused, lost)
//
//   [MeasurementNames]        M<n>=name, and the bus points B<n>=name (n 1 to 20)
//   M1=Ulkolämpö
//   B13=Pumppu
//
//   [BusDevices]              identifier=address model name
//   CD34=7 VX-221 Pumppu
//
//   [Transfers]               k=source.sourceNV:target.targetNV
//   1=1.5:255.56
//
//   [StatusPoints]            B13 ... B19 = invert nvIndex bit fCode
//   B13=1 58 2 71
//
//   [AlarmNumbers]            n=name number (n 1 to 4)
//   1=PALOLAITOS +358401111111
//
//   [Parameters]              any other PAR number=value
//   33=5
//
//   [Settings]                a function's settings: short name = name=value[unit] ...
//   TK-01=T1=21.5C T2=3 TILA=ON      (units as the controller writes them: "C", "m_s")
//
//   [AdjustableMeasurements]  a measurement channel's adjustable values, same form
//   M1=ALARAJA=-20C YLARAJA=50C
//
//   [Relays]                  R1 ... R6 = release delay in seconds, inversion (0 or 1)
//   R1=12 0
//
//   [TimeProgram Q1] ...      time programs (TimePrograms.h)
//   [Channel] ...             the message channel's behaviour (MessageChannel.h)

#include "sim/vx310sim/MessageChannel.h"
#include "sim/vx310sim/TimePrograms.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vxsim {

struct SimEntity {
    std::string shortName; // five characters
    std::string longName;
    std::string code;

    std::string line() const { return shortName + " " + longName + "=" + code; }
    bool operator==(const SimEntity&) const = default;
};

// How the controller treats commands for one short name, whatever the command says.
enum class EntityRefusal {
    Taken,   // "Tunnus varattu", nothing changes
    Invalid, // the code text is refused, marked with '#'
    BadName, // "Epäkelpo tarkenne"
    Code,    // "Huoltokoodi" refusal
    Unused,  // "Ei käytössä", nothing changes
    Lost     // the command is carried out but its answer is lost (once)
};

struct SimBusDevice {
    std::string id; // four characters
    int address = 0;
    std::string model; // "VX-221" and so on
    std::string name;
    bool operator==(const SimBusDevice&) const = default;
};

struct SimTransfer {
    int sourceAddress = 0;
    int sourceNV = 0;
    int targetAddress = 0;
    int targetNV = 0;
    bool operator==(const SimTransfer&) const = default;
};

struct SimStatusPoint {
    int invert = 0;
    int nvIndex = 0;
    int bitNumber = 0;
    int fCode = 0;
    bool operator==(const SimStatusPoint&) const = default;
};

struct SimAlarmNumber {
    std::string name;
    std::string number;
    bool operator==(const SimAlarmNumber&) const = default;
};

// One adjustable value: a setting of a function or of a measurement channel.
struct SimSetting {
    std::string name;
    std::string value; // a number, or a word for settings that take one
    std::string unit;  // glued to the value in answers
    bool operator==(const SimSetting&) const = default;
};

// The settings of one function, or the adjustable values of one measurement channel.
struct SimSettingGroup {
    std::string name; // the function's short name or the channel ("M1")
    std::vector<SimSetting> settings;
    bool operator==(const SimSettingGroup&) const = default;
};

struct SimRelay {
    int delay = 0;  // release delay in seconds
    int invert = 0; // 0 or 1
    bool operator==(const SimRelay&) const = default;
};

inline constexpr int kSimRelayCount = 6;

inline constexpr int kSerialParameter = 5;
inline constexpr int kServiceCodeParameter = 7;
inline constexpr int kOwnerAddressParameter = 8;
inline constexpr int kOwnerNameParameter = 10;
inline constexpr int kFirstAlarmParameter = 90;
inline constexpr int kDeviceIdParameter = 120;
inline constexpr int kPinParameter = 154;
inline constexpr int kMaxSimEntities = 99;
inline constexpr int kMaxSimTransfers = 20;
inline constexpr int kFirstStatusPoint = 13;
inline constexpr int kStatusPointCount = 7;
inline constexpr int kBusPointCount = 20;

struct ControllerState {
    std::string firmwareText = "VX-310 2.4.9";
    std::string serviceCode = "1234";
    std::string deviceId = "AB12";
    std::string pin = "0000";
    std::string serial = "12345";
    std::string ownerName;
    std::string ownerAddress;
    int dip = 128;
    size_t pageLength = 249;
    int busyEcho = 0; // answers to "PAR RD" still to be echoed

    std::vector<SimEntity> entities;
    std::map<std::string, EntityRefusal> refusals; // by short name
    std::map<int, std::string> measurementNames;   // by point number
    std::map<int, std::string> busPointNames;      // B1 .. B20 by number
    std::set<std::string> refusedWrites;           // keywords, upper case
    std::vector<SimBusDevice> busDevices;
    std::vector<SimTransfer> transfers;
    std::array<SimStatusPoint, kStatusPointCount> statusPoints{};
    std::array<SimAlarmNumber, 4> alarmNumbers{};
    SimAlarmNumber smsCentre;
    std::map<int, std::string> parameters; // PAR numbers without a field of their own
    std::set<int> readOnlyParameters;
    std::vector<SimSettingGroup> settings;     // by function, in scenario order
    std::vector<SimSettingGroup> measurements; // adjustable values by channel
    std::array<SimRelay, kSimRelayCount> relays{};

    // The time programs (TimePrograms.h), in number order, and the message channel's behaviour
    // (MessageChannel.h).
    std::vector<SimTimeProgram> timePrograms;
    ChannelSettings channel;
    int restarts = 0; // "CRES" commands carried out
    SimTimeProgram* findTimeProgram(int number);

    // The device clock runs with the system's: its time is the local time plus this offset.
    long long clockOffsetMinutes = 0;
    // "dd.mm.yyyy hh:mm" of the clock now.
    std::string clockText() const;
    // Sets the clock from "dd.mm.yyyy hh:mm" (blanks around ignored); false for an impossible
    // date or time, and the clock is unchanged.
    bool setClock(const std::string& text);

    ControllerState();

    const SimEntity* findEntity(const std::string& shortName) const;
    const SimBusDevice* findBusDevice(const std::string& id) const;
    // The bus device at a bus address (never the master's address 0).
    const SimBusDevice* busDeviceAt(int address) const;
    SimSettingGroup* findSettings(const std::string& function);
    SimSettingGroup* findMeasurements(const std::string& channel);

    // Reads the sections above from a scenario file over this state. Unknown keys of the
    // controller's own sections and malformed values are errors, named in the message.
    bool load(const std::string& path, std::string* error);
};

std::optional<EntityRefusal> entityRefusalFromName(const std::string& name);
const char* entityRefusalName(EntityRefusal refusal);

// "name=value[unit]" items separated by blanks; nothing when one of them is malformed.
std::optional<std::vector<SimSetting>> parseSimSettings(const std::string& text);
// "T1=21.5C": the number's digits and point (a leading '-') as the value, the rest as the unit;
// a word value has no unit.
std::optional<SimSetting> parseSimSetting(const std::string& item);
std::string simSettingText(const SimSetting& setting);

// Whether a scenario section belongs to the controller's state (any case).
bool isControllerSection(const std::string& section);

// The state in the scenario's own sections, so that a state file reads back as a scenario.
std::string controllerStateText(const ControllerState& state);

} // namespace vxsim
