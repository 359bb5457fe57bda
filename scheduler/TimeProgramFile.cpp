/*
 * Turns a header and a program set into the bytes of a .TPV file and back, and saves and loads
 * those bytes. Encoding starts from a zero-filled buffer and places each field at a fixed offset,
 * so the same offset tables serve both directions and must change together. Decoding checks the
 * length first, because the field readers do no bounds checks of their own, and then checks each
 * record's Id. The path functions wrap this pair and put the file's name in front of the reason
 * when something fails.
 */
#include "scheduler/TimeProgramFile.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace scheduler {
namespace {

// Header fields.
constexpr size_t kDeviceIdAt = 0;
// Five bytes are kMaxIdLength or kMaxHeaderCode (both 4) plus the closing zero; the 256 and 51
// byte fields below follow the same pattern for 255 and 50 characters.
constexpr size_t kCodeField = 5;
constexpr size_t kServiceCodeAt = 5;
constexpr size_t kOwnerAt = 10;
constexpr size_t kTextField = 256;
constexpr size_t kAddressAt = 266;
constexpr size_t kMasterAt = 522;
constexpr size_t kUnused523At = 523;
constexpr size_t kBusAddressAt = 524;
constexpr size_t kUnused526At = 526;
constexpr size_t kFirmwareAt = 528;

// Record fields.
constexpr size_t kIdAt = 0;
constexpr size_t kIdField = 5;
constexpr size_t kNameAt = 5;
constexpr size_t kNameField = 51;
// A packed code takes 4 bytes, so the 14 week rows fill 56 to 111 and each block of 10 rows takes
// 40 bytes: 112, 152, 192, then 232 for the single bytes.
constexpr size_t kWeekTimesAt = 56;
constexpr size_t kSpecialTimesAt = 112;
constexpr size_t kExceptionDatesAt = 152;
constexpr size_t kExceptionTimesAt = 192;
constexpr size_t kTypeAt = 232;
// Mode and timer sit at odd offsets, so they are put together byte by byte rather than read
// through a pointer to a wider type.
constexpr size_t kModeAt = 233;
constexpr size_t kTimerAt = 235;
constexpr size_t kChangedAt = 237;
constexpr size_t kWeekStatesAt = 238;
constexpr size_t kWeekDaysAt = 252;
constexpr size_t kSpecialStatesAt = 266;
// The last ten states end at 276 + 10 = 286, which is kRecordSize.
constexpr size_t kExceptionStatesAt = 276;

void PutText(std::vector<uint8_t>& out, size_t at, size_t field, const std::string& text) {
    // At most field - 1 characters, so the zero always fits; the rest stays zero.
    const size_t n = std::min(text.size(), field - 1);
    std::copy_n(text.begin(), n, out.begin() + static_cast<long>(at));
}

std::string GetText(const std::vector<uint8_t>& in, size_t at, size_t field) {
    const auto begin = in.begin() + static_cast<long>(at);
    const auto end = begin + static_cast<long>(field);
    // Without a zero in the field, find returns end and the whole field becomes the text, so the
    // read never runs into the next field.
    return std::string(begin, std::find(begin, end, uint8_t{0}));
}

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, int32_t value) {
    // Shifting the unsigned copy keeps the bit pattern, so a negative value is stored as its two's
    // complement bytes.
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
    // The shift binds tighter than the |, so bytes 0x64 0x01 give 0x64 | 0x100 = 0x164.
    return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}

int32_t Get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t v = 0;
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 128
    // or more shifted by 24 would reach the sign bit.
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t{in[at + i]} << (8 * i);
    return static_cast<int32_t>(v);
}

// The caller picks time or date packing by the function it passes, and N comes from the array, so
// the row count cannot differ from the model's.
template <size_t N>
void PutCodes(std::vector<uint8_t>& out, size_t at, const std::array<std::string, N>& texts,
              int32_t (*code)(const std::string&)) {
    for (size_t i = 0; i < N; ++i)
        Put32(out, at + 4 * i, code(texts[i]));
}

// The inverse of PutCodes, though an empty text does not survive the trip: it packs to 0 and comes
// back as "00:00", or "00.00" for a date.
template <size_t N>
void GetCodes(const std::vector<uint8_t>& in, size_t at, std::array<std::string, N>& texts,
              std::string (*text)(int32_t)) {
    for (size_t i = 0; i < N; ++i)
        texts[i] = text(Get32(in, at + 4 * i));
}

template <size_t N>
void PutBytes(std::vector<uint8_t>& out, size_t at, const std::array<uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
}

template <size_t N>
void GetBytes(const std::vector<uint8_t>& in, size_t at, std::array<uint8_t, N>& bytes) {
    std::copy_n(in.begin() + static_cast<long>(at), N, bytes.begin());
}

// The caller must have made sure of kHeaderSize bytes, as the offsets here reach up to 531.
FileHeader DecodeHeader(const std::vector<uint8_t>& in) {
    FileHeader h;
    h.DeviceId = GetText(in, kDeviceIdAt, kCodeField);
    h.ServiceCode = GetText(in, kServiceCodeAt, kCodeField);
    h.Owner = GetText(in, kOwnerAt, kTextField);
    h.Address = GetText(in, kAddressAt, kTextField);
    h.Master = in[kMasterAt];
    // The unused bytes are carried along so that loading and saving a file keeps them as they
    // were.
    h.Unused523 = in[kUnused523At];
    h.BusAddress = static_cast<int16_t>(Get16(in, kBusAddressAt));
    h.Unused526 = {in[kUnused526At], in[kUnused526At + 1]};
    h.FirmwareVersion = Get32(in, kFirmwareAt);
    return h;
}

TTimeProgram DecodeRecord(const std::vector<uint8_t>& file, size_t offset) {
    // Cutting the record out lets the offsets count from its own start; the caller guarantees that
    // offset + kRecordSize lies within the file.
    const std::vector<uint8_t> in(file.begin() + static_cast<long>(offset),
                                  file.begin() + static_cast<long>(offset + kRecordSize));
    TTimeProgram p;
    p.Id = GetText(in, kIdAt, kIdField);
    p.Name = GetText(in, kNameAt, kNameField);
    GetCodes(in, kWeekTimesAt, p.WeekTimes, TimeCodeToText);
    GetCodes(in, kSpecialTimesAt, p.SpecialTimes, TimeCodeToText);
    GetCodes(in, kExceptionDatesAt, p.ExceptionDates, DateCodeToText);
    GetCodes(in, kExceptionTimesAt, p.ExceptionTimes, TimeCodeToText);
    p.Type = in[kTypeAt];
    p.Mode = Get16(in, kModeAt);
    p.TimerMinutes = Get16(in, kTimerAt);
    p.Changed = in[kChangedAt];
    GetBytes(in, kWeekStatesAt, p.WeekStates);
    GetBytes(in, kWeekDaysAt, p.WeekDays);
    GetBytes(in, kSpecialStatesAt, p.SpecialStates);
    GetBytes(in, kExceptionStatesAt, p.ExceptionStates);
    // OnDevice stays empty, so ModeOrTimerChanged is true for a program just loaded, whatever its
    // stored Changed byte says.
    return p;
}

} // namespace

std::vector<uint8_t> EncodeHeader(const FileHeader& h) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    PutText(out, kDeviceIdAt, kCodeField, h.DeviceId);
    PutText(out, kServiceCodeAt, kCodeField, h.ServiceCode);
    PutText(out, kOwnerAt, kTextField, h.Owner);
    PutText(out, kAddressAt, kTextField, h.Address);
    out[kMasterAt] = h.Master;
    out[kUnused523At] = h.Unused523;
    Put16(out, kBusAddressAt, static_cast<uint16_t>(h.BusAddress));
    out[kUnused526At] = h.Unused526[0];
    out[kUnused526At + 1] = h.Unused526[1];
    Put32(out, kFirmwareAt, h.FirmwareVersion);
    return out;
}

std::vector<uint8_t> EncodeRecord(const TTimeProgram& p) {
    std::vector<uint8_t> out(kRecordSize, 0);
    PutText(out, kIdAt, kIdField, p.Id);
    PutText(out, kNameAt, kNameField, p.Name);
    PutCodes(out, kWeekTimesAt, p.WeekTimes, TimeTextToCode);
    PutCodes(out, kSpecialTimesAt, p.SpecialTimes, TimeTextToCode);
    PutCodes(out, kExceptionDatesAt, p.ExceptionDates, DateTextToCode);
    PutCodes(out, kExceptionTimesAt, p.ExceptionTimes, TimeTextToCode);
    out[kTypeAt] = p.Type;
    Put16(out, kModeAt, p.Mode);
    Put16(out, kTimerAt, p.TimerMinutes);
    out[kChangedAt] = p.Changed;
    PutBytes(out, kWeekStatesAt, p.WeekStates);
    PutBytes(out, kWeekDaysAt, p.WeekDays);
    PutBytes(out, kSpecialStatesAt, p.SpecialStates);
    PutBytes(out, kExceptionStatesAt, p.ExceptionStates);
    return out;
}

std::vector<uint8_t> EncodeTimeProgramFile(const FileHeader& header, const TProgramSet& set) {
    std::vector<uint8_t> out = EncodeHeader(header);
    // The clamp keeps a count outside 0 to 9 from indexing past the array, and the file then holds
    // at most nine records.
    const int count = std::clamp(set.count, 0, kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> record = EncodeRecord(set.programs[static_cast<size_t>(i)]);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

TimeProgramFileContents DecodeTimeProgramFile(const std::vector<uint8_t>& bytes) {
    TimeProgramFileContents c;
    const size_t size = bytes.size();
    // This test has to come first: size is unsigned, so size - kHeaderSize would wrap to a huge
    // number for a shorter file.
    if (size < kHeaderSize) {
        c.error = "tiedoston pituus on " + std::to_string(size) + " tavua, vähemmän kuin " +
                  std::to_string(kHeaderSize) + " tavun otsikko";
        return c;
    }
    // A file of 1103 bytes leaves 571 after the header, and 571 % 286 = 285 is reported as 285/286
    // bytes of the last program.
    if ((size - kHeaderSize) % kRecordSize != 0) {
        c.error = "tiedoston pituus on " + std::to_string(size) +
                  " tavua: " + std::to_string(kHeaderSize) +
                  " tavun otsikon jälkeen viimeinen ohjelma on " + "vajaa (" +
                  std::to_string((size - kHeaderSize) % kRecordSize) + "/" +
                  std::to_string(kRecordSize) + " tavua)";
        return c;
    }
    const size_t records = (size - kHeaderSize) / kRecordSize;
    // Checked before the loop, which writes to programs[i] and would run past the array with a
    // tenth record.
    if (records > static_cast<size_t>(kMaxPrograms)) {
        c.error = "tiedostossa on " + std::to_string(records) + " ohjelmaa, enemmän kuin " +
                  std::to_string(kMaxPrograms);
        return c;
    }
    c.header = DecodeHeader(bytes);
    for (size_t i = 0; i < records; ++i) {
        TTimeProgram p = DecodeRecord(bytes, kHeaderSize + i * kRecordSize);
        // The Id only has to be one of Q1 to Q9; it is not compared with the record's position.
        // The message counts programs from 1.
        if (!p.Number()) {
            c.error = "ohjelman " + std::to_string(i + 1) + " tunnus on \"" + p.Id + "\", ei Q1–Q9";
            return c;
        }
        c.set.programs[i] = std::move(p);
    }
    // Count and ok are set only once the last record has passed, so a failure halfway leaves both
    // at 0 and false even if some records are already filled in.
    c.set.count = static_cast<int>(records);
    c.ok = true;
    return c;
}

bool WriteTimeProgramFile(const std::string& path, const FileHeader& header, const TProgramSet& set,
                          std::string* error) {
    const std::vector<uint8_t> bytes = EncodeTimeProgramFile(header, set);
    std::string why;
    if (!platform::ReplaceFileAtomically(path, std::string(bytes.begin(), bytes.end()), &why, true,
                                         platform::NewFileAccess::OwnerOnly)) {
        // A null error is allowed for callers that need only the result.
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return true;
}

TimeProgramFileContents ReadTimeProgramFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        TimeProgramFileContents c;
        c.error = path + ": " + std::strerror(errno);
        return c;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        TimeProgramFileContents c;
        c.error = path + ": tiedostoa ei voitu lukea";
        return c;
    }
    TimeProgramFileContents c = DecodeTimeProgramFile(bytes);
    if (!c.ok)
        c.error = path + ": " + c.error;
    return c;
}

std::string WithTpvExtension(const std::string& chosen) {
    const size_t slash = chosen.find_last_of('/');
    const std::string own = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // A name shorter than four characters cannot end in ".tpv"; the empty tail avoids a substr
    // position that wraps below zero.
    std::string tail = own.size() >= 4 ? own.substr(own.size() - 4) : std::string();
    // tolower needs a value in the unsigned char range, hence the lambda's parameter type for
    // names with bytes above 127.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The choice is returned with its own upper and lower case; only the lowered copy is compared.
    return tail == ".tpv" ? chosen : chosen + ".tpv";
}

} // namespace scheduler
