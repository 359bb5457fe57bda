#pragma once

// The time-program editor's conversations with the controller, without a window: text commands
// on the message channel (names, types, owner and address, the calendar on 2.3.0, the restart)
// and the program contents through variables 1 and 5 to 9. TConnectionForm shows the Info
// lines that the steps report.

#include "common/TPCConnection.h"
#include "scheduler/TimeProgram.h"

#include <functional>
#include <string>
#include <vector>

namespace scheduler {

// Results of the transfers.
enum TransferResult : int {
    TRANSFER_DONE = 255,
    TRANSFER_NO_PROGRAMS = 0,     // the controller has no time programs (reading)
    TRANSFER_RESERVE_FAILED = -1, // the device could not be reserved
    TRANSFER_NO_ANSWER = -2,      // a request failed or the controller did not answer
    TRANSFER_INCOMPATIBLE = -3,   // the controller's programs differ (writing)
    TRANSFER_OLD_FIRMWARE = -4,   // firmware below 2.3.0
    TRANSFER_VALUES_REFUSED = -5, // values that cannot be written; nothing was written
};

// Variables of the time programs (bus address * 256 + number).
enum ProgramVariable : int {
    DEVICE_VERSION_SNVT = 1,
    PROGRAM_SELECT_SNVT = 5,
    PROGRAM_MODE_SNVT = 6,
    PROGRAM_DAYS_SNVT = 7,
    PROGRAM_TIMES_SNVT = 8,
    PROGRAM_STATES_SNVT = 9,
};

inline constexpr int kFirstVersion = 230; // 2.3.0
inline constexpr int kDefaultPollLimit = 10;
inline constexpr int kRestartPollLimit = 30;

class ConnectLayer {
public:
    using InfoSink = std::function<void(const std::string&)>;
    using Pump = std::function<void()>;

    struct Timing {
        std::chrono::milliseconds pollPause{100}; // between two receive polls of an exchange
        int drainLimit = 20;                      // messages dropped before a command at most
        // Stands in for the sleep of a poll pause when set (benchmarks count the pauses).
        std::function<void(std::chrono::milliseconds)> pause;
    };

    // `info` receives each step's line; `pump` lets the window handle pending events between
    // steps. The link is not owned.
    ConnectLayer(uint16_t busAddress, common::TPCConnection* connection, InfoSink info = {},
                 Pump pump = {});

    // Sends the command and collects the replies that contain the marker until the answer is
    // complete: TRANSFER_DONE, TRANSFER_RESERVE_FAILED or TRANSFER_NO_ANSWER.
    int Exchange(const std::string& command, std::vector<std::string>& list,
                 const std::string& marker);

    int ReadAll(TProgramSet& set, FileHeader& header);
    int WriteAll(const TProgramSet& set, FileHeader& header);

    int GetProgram(const std::string& part, TTimeProgram& program);
    int SetProgram(const std::string& part, const TTimeProgram& program, int version);
    // Ids, names and types into `programs`: their count, 0, or an exchange's failure.
    int ReadProgramNames(std::array<TTimeProgram, kMaxPrograms>& programs);
    // The controller has the same programs (count, ids and types, in order). `readResult`
    // receives the names read's result, so a controller that did not answer is told apart.
    bool ProgramsMatch(const TProgramSet& set, int* readResult = nullptr);
    int ReadVersion();
    int ReadOwnerAndAddress(FileHeader& header);
    int WriteExceptionCalendarText(TTimeProgram program);

    static void BuildFrame(const std::string& command, common::MessageFrame& frame);

    // The word of an exception state in the calendar text; empty for states that have none.
    static std::string CalendarWord(uint8_t state);
    // Why the program cannot be written (empty: it can): times and dates that are no numbers,
    // an identifier not Q1-Q9, and on 2.3.0 a used calendar with a state that has no word.
    static std::string WriteRefusal(const TTimeProgram& program, int version);

    void setTiming(const Timing& timing) { timing_ = timing; }
    void setCommandPrefix(const std::string& prefix) { commandPrefix = prefix; }

    // The fields of the transfer window.
    uint16_t baseIndex;
    std::string commandPrefix;
    int pollLimit = kDefaultPollLimit;
    bool deviceReserved = false;

private:
    void Info(const std::string& line);
    uint16_t Index(int variable) const { return static_cast<uint16_t>(baseIndex + variable); }
    bool Select(const TTimeProgram& program, int part);
    bool ReadValue(int variable, size_t minimum, std::vector<uint8_t>& value);
    bool WriteValue(int variable, const std::vector<uint8_t>& value);
    void DrainWaiting();

    common::TPCConnection* connection_;
    uint16_t busAddress_;
    InfoSink info_;
    Pump pump_;
    Timing timing_;
};

} // namespace scheduler
