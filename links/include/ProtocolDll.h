#pragma once

// The link interface shared by kvcom (serial link), kvbus (LON link) and kvproto (channel-type
// loader). Each library exports the same six functions under its own prefix; a program either
// links a library and calls the prefixed names, or loads one with dlopen and binds the six names
// into a ProtocolDll table.
//
// Calling order: module_open once, Open, any number of Write/Read pairs (each Write sends one
// request, the following Read receives its answer), Close, module_close. Every function but the
// two module functions returns a link status; nothing throws across the boundary.

#include <cstdint>

// Link status: 0 is success, anything else a failure.
enum LinkStatus : uint16_t {
    LINK_OK = 0,
    LINK_PORT_NOT_OPEN = 2, // kvcom Write, Read: the serial port is not open
    LINK_NO_ANSWER = 3,     // kvcom Read: no complete answer in time
    LINK_BAD_SUM = 4,       // kvcom Read: the answer's sum is wrong (or its length is impossible)
    LINK_ERROR_ANSWER = 5,  // kvcom Read: the device sent an error answer
    LINK_REFUSED = 0x8000,  // refused or failed (every library)
    LINK_NOT_INITIALISED = 0x8200,  // kvproto: module_open has not run
    LINK_BAD_CHANNEL_TYPE = 0x8201, // kvproto: channel type above 9
    LINK_NOT_BOUND = 0x8202,        // kvproto: no library bound to the channel type
    LINK_NO_PORT = 0xFFFF,          // kvcom Write, Read: the link has no port object
};

// Channel types. 2 to 9 are further libraries bound by kvproto.
enum LinkChannelType : uint8_t {
    CHANNEL_TYPE_SERIAL = 0,
    CHANNEL_TYPE_LON = 1,
    CHANNEL_TYPE_LAST = 9,
};

// Device commands (m_cmd) and the bits of an answer's command byte (s_cmd).
enum DeviceCommand : uint8_t {
    DEVICE_READ = 0x81,  // read the data point named by the index (no data)
    DEVICE_WRITE = 0x82, // write the data point with the data
};

enum AnswerBits : uint8_t {
    ANSWER_ERROR_BIT = 0x01,       // set in an error answer
    ANSWER_MESSAGE_MASK = 0x38,    // s_cmd & mask == ANSWER_MESSAGE_WAITING: the device holds a
    ANSWER_MESSAGE_WAITING = 0x20, // message for the PC
};

// Sizes of the serial frame's data and of a Read buffer (the data plus a NUL after it).
enum LinkSizes : uint16_t {
    LINK_MAX_DATA = 253,
    LINK_READ_BUFFER_SIZE = 254,
    KVBUS_MAX_DATA = 64, // data field of kvbus's write and read messages
};

// An index names a data point: the bus address (0 is the device on the PC's cable) times 256
// plus the variable number.
constexpr uint16_t LinkIndex(uint8_t busAddress, uint8_t variable) {
    return static_cast<uint16_t>(busAddress * 256 + variable);
}
constexpr bool IsErrorAnswer(uint8_t s_cmd) {
    return (s_cmd & ANSWER_ERROR_BIT) != 0;
}
constexpr bool DeviceHoldsMessage(uint8_t s_cmd) {
    return (s_cmd & ANSWER_MESSAGE_MASK) == ANSWER_MESSAGE_WAITING;
}

// The six functions of one library, as bound by name (prefix + operation).
extern "C" {
typedef int (*ProtocolDll_module_open)(void);
typedef uint16_t (*ProtocolDll_Open)(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                     const char* ini_string, const char* dial_string,
                                     const char* hangup_string, const char* password_string);
typedef uint16_t (*ProtocolDll_Write)(uint8_t channel_type, uint8_t channel, uint16_t index,
                                      uint8_t m_cmd, const uint8_t* data, uint16_t data_len);
// index, s_cmd, is_resp, data and data_len are filled; kvbus also reads index, s_cmd and
// data_len as the inputs of its read request, so with kvbus they must be given.
typedef uint16_t (*ProtocolDll_Read)(uint8_t channel_type, uint8_t channel, uint16_t* index,
                                     uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                     uint16_t* data_len);
typedef uint16_t (*ProtocolDll_Close)(uint8_t channel_type, uint8_t channel);
typedef int (*ProtocolDll_module_close)(void);
}

struct ProtocolDll {
    ProtocolDll_module_open module_open = nullptr;
    ProtocolDll_module_close module_close = nullptr;
    ProtocolDll_Open Open = nullptr;
    ProtocolDll_Write Write = nullptr;
    ProtocolDll_Read Read = nullptr;
    ProtocolDll_Close Close = nullptr;
};

#define VX_LINK_EXPORT __attribute__((visibility("default")))

extern "C" {

// kvcom: the serial link (libkvcom.so). channel is the zero-based COM number (0 is COM1).
// Read's data buffer must hold LINK_READ_BUFFER_SIZE bytes.
VX_LINK_EXPORT int KVC_module_open(void);
VX_LINK_EXPORT uint16_t KVC_Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                 const char* ini_string, const char* dial_string,
                                 const char* hangup_string, const char* password_string);
VX_LINK_EXPORT uint16_t KVC_Write(uint8_t channel_type, uint8_t channel, uint16_t index,
                                  uint8_t m_cmd, const uint8_t* data, uint16_t data_len);
VX_LINK_EXPORT uint16_t KVC_Read(uint8_t channel_type, uint8_t channel, uint16_t* index,
                                 uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                 uint16_t* data_len);
VX_LINK_EXPORT uint16_t KVC_Close(uint8_t channel_type, uint8_t channel);
VX_LINK_EXPORT int KVC_module_close(void);

// kvbus: the LON link (libkvbus.so). channel is the LON channel number. Read takes index, s_cmd
// and data_len as inputs as well (data_len is the capacity of data on input).
VX_LINK_EXPORT int KVB_module_open(void);
VX_LINK_EXPORT uint16_t KVB_Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                 const char* ini_string, const char* dial_string,
                                 const char* hangup_string, const char* password_string);
VX_LINK_EXPORT uint16_t KVB_Write(uint8_t channel_type, uint8_t channel, uint16_t index,
                                  uint8_t m_cmd, const uint8_t* data, uint16_t data_len);
VX_LINK_EXPORT uint16_t KVB_Read(uint8_t channel_type, uint8_t channel, uint16_t* index,
                                 uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                 uint16_t* data_len);
VX_LINK_EXPORT uint16_t KVB_Close(uint8_t channel_type, uint8_t channel);
VX_LINK_EXPORT int KVB_module_close(void);

// kvproto: forwards each call to the library bound to its channel type (libkvproto.so).
VX_LINK_EXPORT int KVPROTO_module_open(void);
VX_LINK_EXPORT uint16_t KVPROTO_Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                     const char* ini_string, const char* dial_string,
                                     const char* hangup_string, const char* password_string);
// Checks like Open and always answers LINK_NOT_BOUND.
VX_LINK_EXPORT uint16_t KVPROTO2_Open(uint8_t channel_type, uint8_t channel, const char* arg1,
                                      const char* arg2, const char* arg3, const char* arg4);
VX_LINK_EXPORT uint16_t KVPROTO_Write(uint8_t channel_type, uint8_t channel, uint16_t index,
                                      uint8_t m_cmd, const uint8_t* data, uint16_t data_len);
VX_LINK_EXPORT uint16_t KVPROTO_Read(uint8_t channel_type, uint8_t channel, uint16_t* index,
                                     uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                     uint16_t* data_len);
VX_LINK_EXPORT uint16_t KVPROTO_Close(uint8_t channel_type, uint8_t channel);
VX_LINK_EXPORT int KVPROTO_module_close(void);

} // extern "C"
