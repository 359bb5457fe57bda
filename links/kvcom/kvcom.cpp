// kvcom: the serial link to the controller. One link per process, in module-level state.

#include "links/include/ProtocolDll.h"
#include "links/kvcom/SerialLink.h"

#include "platform/ModuleFolder.h"

#include <memory>
#include <string>

namespace {

using kvcom::LinkSettings;
using kvcom::SerialLink;

// Null until KVC_module_open and again after KVC_module_close, which is why the exports test it
// first. The reference lets those two replace the object itself.
std::unique_ptr<SerialLink>& Link() {
    static std::unique_ptr<SerialLink> link;
    return link;
}

// KVCOM.INI lives beside this library, whichever program loaded it.
std::string IniPath() {
    return platform::ModuleFolder(reinterpret_cast<const void*>(&IniPath)) + "/KVCOM.INI";
}

// Cuts the text to its first 127 characters. The text must not be null, so KVC_Open tests each
// pointer before calling.
std::string CommandText(const char* text) {
    return std::string(text).substr(0, kvcom::kMaxCommandText);
}

} // namespace

extern "C" {

// Opening twice starts afresh: the earlier link is closed, with a hang-up if its modem line is up,
// before a new one takes its place.
VX_LINK_EXPORT int KVC_module_open(void) {
    if (Link())
        KVC_module_close();
    Link() = std::make_unique<SerialLink>();
    return 0;
}

VX_LINK_EXPORT uint16_t KVC_Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                 const char* ini_string, const char* dial_string,
                                 const char* hangup_string, const char* /*password_string*/) {
    SerialLink* link = Link().get();
    if (!link || channel_type == CHANNEL_TYPE_LON)
        return LINK_REFUSED;

    LinkSettings settings;
    // A non-zero open type, an init string or a dial string each select modem mode, even when the
    // string is empty. A hang-up string alone leaves the line direct.
    if (open_type != 0) {
        settings.preConnected = 1;
        settings.mode = 1;
    }
    if (ini_string) {
        settings.initCommands = CommandText(ini_string);
        settings.mode = 1;
    }
    if (dial_string) {
        settings.dialCommand = CommandText(dial_string);
        settings.mode = 1;
    }
    if (hangup_string)
        settings.hangUpCommands = CommandText(hangup_string);
    // Channel 0 is COM1.
    settings.portNumber = channel + 1;
    // Must follow the choice of mode, which decides the section of the file that is read.
    kvcom::ReadKvcomIni(IniPath(), settings);

    if (link->Open(settings) != 0) {
        link->Close();
        return LINK_REFUSED;
    }
    return LINK_OK;
}

VX_LINK_EXPORT uint16_t KVC_Write(uint8_t channel_type, uint8_t /*channel*/, uint16_t index,
                                  uint8_t m_cmd, const uint8_t* data, uint16_t data_len) {
    SerialLink* link = Link().get();
    if (!link || channel_type == CHANNEL_TYPE_LON || (!data && data_len != 0))
        return LINK_REFUSED;
    // The frame's length byte can describe no more.
    if (data_len > LINK_MAX_DATA)
        return LINK_REFUSED;
    // Returns once the request is sent; the answer is collected by a separate KVC_Read.
    return link->WriteFrame(m_cmd, index, data, data_len);
}

VX_LINK_EXPORT uint16_t KVC_Read(uint8_t channel_type, uint8_t /*channel*/, uint16_t* index,
                                 uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                 uint16_t* data_len) {
    SerialLink* link = Link().get();
    if (!link || channel_type == CHANNEL_TYPE_LON || !data)
        return LINK_REFUSED;
    kvcom::Answer answer;
    const uint16_t result = link->ReadFrame(answer, data);
    // The outputs are filled on failure too. ReadFrame clears the answer first, so a time-out
    // reports command, index and length as 0, while an error answer still delivers its own values.
    if (s_cmd)
        *s_cmd = answer.command;
    // The high byte comes first: 0x01 and 0x30 give 0x0130, or 304.
    if (index)
        *index = static_cast<uint16_t>(answer.indexHigh * 256 + answer.indexLow);
    if (data_len)
        *data_len = answer.length;
    // Written only on success and otherwise left as it was, so the caller has to clear it
    // beforehand to tell the two apart.
    if (is_resp && result == LINK_OK)
        *is_resp = 1;
    return result;
}

VX_LINK_EXPORT uint16_t KVC_Close(uint8_t channel_type, uint8_t /*channel*/) {
    SerialLink* link = Link().get();
    if (!link || channel_type == CHANNEL_TYPE_LON)
        return LINK_REFUSED;
    // The link object survives, so KVC_Open can follow without another KVC_module_open.
    return link->Close() != 0 ? LINK_REFUSED : LINK_OK;
}

VX_LINK_EXPORT int KVC_module_close(void) {
    if (Link()) {
        // Destroying the link does not hang up by itself, so Close has to come before the reset.
        Link()->Close();
        Link().reset();
    }
    return 0;
}

} // extern "C"
