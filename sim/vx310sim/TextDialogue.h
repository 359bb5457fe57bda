#pragma once

// The dialogue commands of the controller's text language: the protection check
// "ACO <code> SUOJA", "UNLOCK <identifier> <code>", and lists answered page by page
// ("ACO TOIMINNOT", "ACO 1 TOIMINNOT", ... with " ...jatkuu..." on every page that has a
// successor and "#NA" past the last one).
//
// Commands arrive in the controller's letters and answers go back in them (Ä Ö ä ö Å å and '_'
// as their GSM 03.38 codes). Every answer of these commands fits 250 bytes with its zero.
//
// The service code is variable 7 of the bus address, the device identifier variable 120 and
// the SIM PIN variable 154 (Windows-1252 text, as a scenario's [Values] writes them); without
// them the controller has the code "1234", the identifier "AB12" and the PIN "0000".

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vxsim {

class TextCommandTable;
struct DeviceState;

inline constexpr size_t kMaxDialogueAnswer = 249; // characters before the zero byte
inline constexpr const char* kPageContinues = " ...jatkuu...";
inline constexpr const char* kPastLastPage = "#NA";

// A list that "ACO [page] [code] <keyword>" answers page by page: "<keyword>: " and the entries
// joined by the separator.
struct PagedList {
    std::vector<std::string> entries; // Windows-1252 text
    std::string separator = "/";
    std::string emptyAnswer; // page 0 of an empty list (empty: "#NA")
    bool needsCode = false;  // the service code must be given
};

// The lists of one bus address, by keyword in upper case ("TOIMINNOT").
using PagedLists = std::map<std::string, PagedList>;

void addTextDialogueCommands(TextCommandTable& table);

// Page `page` (0 first) of a list, in Windows-1252; "#NA" past the last page.
std::string listPage(const std::string& keyword, const PagedList& list, int page);

std::string serviceCode(const DeviceState& device, unsigned busAddress);
// A slave listed among the bus devices has that device's identifier unless variable 120 says
// otherwise.
std::string deviceIdentifier(const DeviceState& device, unsigned busAddress);
// The three digits of the model ("310" of "VX-310 2.4.9", "221" of a slave's "VX-221").
std::string deviceModel(const DeviceState& device, unsigned busAddress);

} // namespace vxsim
