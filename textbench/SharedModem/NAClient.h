#pragma once

// The interface of the shared GSM modem's client library, libNAClient.so. The library and its
// server are not part of the suite; the text bench loads the library at run time when it is
// installed beside the program. Every call returns 0 on success.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The connection's state: the caller owns this block of NACLIENT_CONTEXT_SIZE bytes, zero-filled
// before the first call, and passes it to every call; its contents are the library's.
#define NACLIENT_CONTEXT_SIZE 44

// Connects to the modem server as `userName`.
typedef int (*TCPIPCOpenFunction)(void* context, const char* serverAddress, int serverPort,
                                  const char* userName);
// Hands `length` bytes of `text` to the server for the process `processName`; `flags` is 24576.
typedef int (*TCPIPCWriteFunction)(void* context, const char* text, int length,
                                   const char* processName, int flags);
// Takes the next message, if any: `*text` is a zero-terminated text that the library allocated
// (null when nothing waits), released with TCPIPCFree; `processName` (268 bytes) receives the
// process the message is for. Non-zero: the connection is lost.
typedef int (*TCPIPCReadFunction)(void* context, char** text, int32_t* reserved1, char* processName,
                                  int32_t* reserved2);
typedef int (*TCPIPCCloseFunction)(void* context);
// Releases a text that TCPIPCRead handed out.
typedef int (*TCPIPCFreeFunction)(void* context, char* text);

int TCPIPCOpen(void* context, const char* serverAddress, int serverPort, const char* userName);
int TCPIPCWrite(void* context, const char* text, int length, const char* processName, int flags);
int TCPIPCRead(void* context, char** text, int32_t* reserved1, char* processName,
               int32_t* reserved2);
int TCPIPCClose(void* context);
int TCPIPCFree(void* context, char* text);

#ifdef __cplusplus
}
#endif

#define NACLIENT_PROCESS_NAME_SIZE 268
#define NACLIENT_WRITE_FLAGS 24576
