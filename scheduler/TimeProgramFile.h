#pragma once

// The .TPV file: a 532-byte FileHeader, then one 286-byte record per program, little-endian,
// field by field, times and dates as packed codes, texts zero-terminated in their fields.
// No signature and no count: the length says how many programs there are.

#include "scheduler/TimeProgram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scheduler {

inline constexpr size_t kHeaderSize = 532;
inline constexpr size_t kRecordSize = 286;

std::vector<uint8_t> EncodeHeader(const FileHeader& header);
std::vector<uint8_t> EncodeRecord(const TTimeProgram& program);
// The header and the first `count` programs of the set.
std::vector<uint8_t> EncodeTimeProgramFile(const FileHeader& header, const TProgramSet& set);

struct TimeProgramFileContents {
    bool ok = false;
    std::string error; // what is wrong, for the user
    FileHeader header;
    TProgramSet set;
};

// Only 532 + 286 * n bytes with n up to 9, each record with an Id "Q1" to "Q9".
TimeProgramFileContents DecodeTimeProgramFile(const std::vector<uint8_t>& bytes);

// Saves through a temporary file renamed over the old one (readable by the owner only: the file
// holds the service code). False with the reason, naming the file.
bool WriteTimeProgramFile(const std::string& path, const FileHeader& header, const TProgramSet& set,
                          std::string* error);
// The reason names the file.
TimeProgramFileContents ReadTimeProgramFile(const std::string& path);

// The name a save dialog's choice is saved under: ".tpv" appended unless the file's own name
// (not a folder above it) already ends in ".tpv", in any case.
std::string WithTpvExtension(const std::string& chosen);

} // namespace scheduler
