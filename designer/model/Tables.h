#pragma once

// The point tables of one configuration: every controller point that function entities can use,
// the devices on the RS-485 bus and the measurement transfers between them. Point numbers in
// entity code are 1-based (M5 is measure[4]); bus devices are indexed by bus address.

#include <QString>

#include <array>
#include <cstdint>

class Tables {
public:
    // Inputs, outputs and relays carry a wiring position besides name and usage.
    struct MEASURE {
        QString name;
        QString position;
        std::int32_t usage = 0;
    };
    struct YSIGNAL {
        QString name;
        QString position;
        std::int32_t usage = 0;
    };
    struct RELAY {
        QString name;
        QString position;
        std::int32_t usage = 0;
    };
    struct OPOINT {
        QString name;
        std::int32_t usage = 0;
    };
    struct B {
        QString name;
        std::int32_t usage = 0;
    };
    // For a block the usage is its function code.
    struct C {
        QString name;
        std::int32_t usage = 0;
    };
    struct TIMEPROGRAM {
        QString name;
        std::int32_t usage = 0;
    };
    struct LED {
        QString name;
        std::int32_t usage = 0;
    };
    struct BUSDEVICE {
        QString name;
        QString deviceId;
        std::int32_t deviceType = 0; // 0: no device at this address
    };
    // Free when the first four integers are 0, whatever switchIndex holds.
    struct BICT {
        std::int32_t sourceAddress = 0;
        std::int32_t targetAddress = 0;
        std::int32_t sourceNV = 0;
        std::int32_t targetNV = 0;
        std::int32_t switchIndex = 0;

        bool isFree() const {
            return sourceAddress == 0 && targetAddress == 0 && sourceNV == 0 && targetNV == 0;
        }
        friend bool operator==(const BICT&, const BICT&) = default;
    };
    // Entries 7k ... 7k+6 belong to the receiving bus points B13 ... B19 of bus address k.
    struct SWITCHBICT {
        BICT inBict;
        std::int32_t fCode = 0;
        std::int32_t nvIndex = 0;
        std::int32_t bitNumber = 0;
        std::uint8_t invert = 0;
    };

    static constexpr int kMeasureCount = 228;
    static constexpr int kYSignalCount = 160;
    static constexpr int kRelayCount = 185;
    static constexpr int kOPointCount = 15;
    static constexpr int kBusInputCount = 247;
    static constexpr int kCalcBlockCount = 40;
    static constexpr int kTimeProgramCount = 9;
    static constexpr int kLedCount = 8;
    static constexpr int kBusDeviceCount = 256;
    static constexpr int kBictCount = 20;
    static constexpr int kSwitchBictCount = 224;
    static constexpr int kSwitchPointsPerBlock = 7; // B13 ... B19

    // Input functions of their own: 61 acknowledges an alarm, 70 to 73 are locks.
    static constexpr int kAckInputCode = 61;
    static constexpr int kFirstLockCode = 70;
    static constexpr int kLastLockCode = 73;
    static constexpr bool IsLockInputCode(int code) {
        return code >= kFirstLockCode && code <= kLastLockCode;
    }

    // In this order: the configuration file walks them so.
    std::array<MEASURE, kMeasureCount> measure;
    std::array<YSIGNAL, kYSignalCount> ysignal;
    std::array<RELAY, kRelayCount> relay;
    std::array<OPOINT, kOPointCount> opoint;
    std::array<B, kBusInputCount> b;
    std::array<C, kCalcBlockCount> c;
    std::array<TIMEPROGRAM, kTimeProgramCount> timeprogram;
    std::array<LED, kLedCount> led;
    std::array<BUSDEVICE, kBusDeviceCount> busdevice;
    std::array<BICT, kBictCount> bict;
    std::array<SWITCHBICT, kSwitchBictCount> switchbict;

    Tables();

    int UsedBusDeviceCount() const;
    bool HasFreeTimeProgram() const;
    // 1-based number of the first free time program, 0 when all are used.
    int FirstFreeTimeProgram() const;
    // Stores the transfer in the first free slot; false, without change, when none is free.
    bool AddBict(BICT transfer);

    // Capability mask of the physical input M<inputNumber>.
    static int MapTypeCode(int inputNumber);
    // Whether a measurement node with this function code may use the input M<inputNumber>.
    static bool IsInputFunctionAllowed(int functionCode, int inputNumber);

    static QString InputFunctionText(int code);
    static QString BusInputFunctionText(int code);
    static QString ProgramPointFunctionText(int code);
    static QString RelayFunctionText(int code);
    static QString OutputFunctionText(int code);
    static QString TimeProgramFunctionText(int code);
    static QString AlarmFunctionText(int code);
    static QString CalcBlockFunctionText(int code);
    // Whether the code is one of the calculation blocks the controller knows.
    static bool IsCalcBlockCode(int code);

    static QString DeviceTypeText(int deviceType);
    // Exact, case-insensitive match of a model text; anything else gives 0.
    static int DeviceTypeFromText(const QString& text);

    // The name and usage of point <number> of a kind ('M', 'Y', 'R', 'O', 'B', 'C', 'Q', 'D'),
    // with the wiring position where the kind has one. Empty (null pointers) for a number outside
    // the kind's array or a kind without an array ('A').
    struct PointRef {
        QString* name = nullptr;
        std::int32_t* usage = nullptr;
        QString* position = nullptr;
        explicit operator bool() const { return name != nullptr; }
    };
    PointRef point(QChar kind, int number);
    // The number of points of a kind, 0 for a kind without an array.
    static int pointCount(QChar kind);
};
