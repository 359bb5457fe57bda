/*
 * Answers the ACO and UNLOCK commands from the values and lists in the device state. A handler
 * turns its arguments from device letters into Windows-1252, the encoding of the stored values,
 * splits them into words and compares them with the code, identifier or list keywords. ACO
 * converts the answers it builds back. Lists are laid out anew for each request, so no page
 * position is remembered between commands.
 */
#include "sim/vx310sim/TextDialogue.h"

#include "platform/TextCodec.h"
#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/TextCommands.h"

#include <cctype>

namespace vxsim {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string fromDevice(std::string_view device) {
    QByteArray b = platform::FromDeviceLetters(QByteArrayView(device.data(), device.size()));
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::string toDevice(const std::string& windows1252) {
    QByteArray b =
        platform::ToDeviceLetters(QByteArrayView(windows1252.data(), windows1252.size()));
    std::string out(b.constData(), static_cast<size_t>(b.size()));
    // The cut comes after the conversion, so the limit counts bytes as they are sent.
    if (out.size() > kMaxDialogueAnswer)
        out.resize(kMaxDialogueAnswer);
    return out;
}

std::string textValue(const DeviceState& device, unsigned busAddress, uint8_t variable,
                      const char* fallback) {
    auto value = device.store.value(dataIndex(static_cast<uint8_t>(busAddress), variable));
    // The fallback stands in only for an absent value; one stored as blanks or a lone zero yields
    // an empty string.
    if (!value)
        return fallback;
    std::string s(value->begin(), value->end());
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Joining the words again turns runs of blanks into one, so a keyword of several words matches
// however it was spaced. A start at or past the end gives an empty string.
std::string join(const std::vector<std::string>& w, size_t from) {
    std::string out;
    for (size_t i = from; i < w.size(); ++i)
        out += (out.empty() ? "" : " ") + w[i];
    return out;
}

// "ACO [page] [code] <request>".
std::string aco(const TextCommandContext& c) {
    std::vector<std::string> w = words(fromDevice(c.arguments));
    const std::string code = serviceCode(c.device, c.busAddress);
    const PagedLists& lists = c.device.pagedLists[c.busAddress];
    auto isRequest = [&](size_t from) {
        std::string rest = upper(join(w, from));
        return rest == "SUOJA" || lists.count(rest) > 0;
    };

    size_t at = 0;
    int page = 0;
    // Two digits at most make a page, so a code such as 1234 is not taken for one and std::stoi
    // cannot overflow. In "1 1234 OHJELMAT" the page is 1, the code 1234 and the rest the request.
    if (at < w.size() && w[at].size() <= 2 && allDigits(w[at]) && !isRequest(at)) {
        page = std::stoi(w[at]);
        ++at;
    }
    bool codeGiven = false;
    bool codeRight = false;
    // A word that does not begin a known request is taken as the code, and its case matters. A
    // lone unknown word thus becomes a wrong code and leaves the request empty.
    if (at < w.size() && !isRequest(at)) {
        codeGiven = true;
        codeRight = w[at] == code;
        ++at;
    }
    const std::string request = upper(join(w, at));

    if (request == "SUOJA") {
        if (!codeRight)
            return toDevice("SUOJA: Virhe! Huoltokoodi");
        return toDevice("SUOJAUS: LAITETUNNUS=" + deviceIdentifier(c.device, c.busAddress) +
                        "/ HUOLTOKOODI=" + code +
                        "/ PIN=" + textValue(c.device, c.busAddress, 154, "0000"));
    }
    auto list = lists.find(request);
    // Tested before the code, so an unknown request gets this answer whatever code came with it.
    if (list == lists.end())
        return std::string(kUnknownCommandAnswer);
    // A wrong code is refused even by a list that needs none; leaving the code out is accepted
    // there.
    if ((codeGiven && !codeRight) || (list->second.needsCode && !codeRight))
        return toDevice(request + ": Virhe! Huoltokoodi");
    return toDevice(listPage(request, list->second, page));
}

// "UNLOCK <identifier> <code>".
std::string unlock(const TextCommandContext& c) {
    std::vector<std::string> w = words(fromDevice(c.arguments));
    bool right = w.size() == 2 && w[0] == deviceIdentifier(c.device, c.busAddress) &&
                 w[1] == serviceCode(c.device, c.busAddress);
    return right ? "UNLOCK OK" : "UNLOCK: Virhe!";
}

} // namespace

std::string serviceCode(const DeviceState& device, unsigned busAddress) {
    return textValue(device, busAddress, 7, "1234");
}

std::string deviceIdentifier(const DeviceState& device, unsigned busAddress) {
    const SimBusDevice* slave = device.controller.busDeviceAt(static_cast<int>(busAddress));
    return textValue(device, busAddress, 120, slave ? slave->id.c_str() : "AB12");
}

std::string deviceModel(const DeviceState& device, unsigned busAddress) {
    const SimBusDevice* slave = device.controller.busDeviceAt(static_cast<int>(busAddress));
    const std::string type = slave ? slave->model : device.firmwareText;
    const size_t dash = type.find('-');
    return dash == std::string::npos ? std::string() : type.substr(dash + 1, 3);
}

std::string listPage(const std::string& keyword, const PagedList& list, int page) {
    if (list.entries.empty())
        return page == 0 && !list.emptyAnswer.empty() ? list.emptyAnswer : kPastLastPage;
    const std::string head = keyword + ": ";
    const size_t marker = std::string(kPageContinues).size();
    // Fill each page with as many entries as fit beside the head and the marker.
    size_t next = 0;
    // Where a page begins depends on how the earlier ones filled up, so pages are built from 0
    // until the wanted one.
    for (int p = 0;; ++p) {
        std::string text = head;
        size_t first = next;
        while (next < list.entries.size()) {
            std::string piece = (next == first ? "" : list.separator) + list.entries[next];
            // Room for the 13 characters of the marker is reserved even if the page proves to be
            // the last, which leaves 236 for head and entries. The first entry of a page is taken
            // whatever its length, or the loop would never get past it.
            if (next > first && text.size() + piece.size() + marker > kMaxDialogueAnswer)
                break;
            text += piece;
            ++next;
        }
        if (next < list.entries.size())
            text += kPageContinues;
        if (p == page)
            return text.substr(0, kMaxDialogueAnswer);
        if (next >= list.entries.size())
            return kPastLastPage;
    }
}

void addTextDialogueCommands(TextCommandTable& table) {
    table.add("ACO", aco);
    table.add("UNLOCK", unlock);
}

} // namespace vxsim
