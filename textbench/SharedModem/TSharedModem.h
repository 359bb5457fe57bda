#pragma once

// Real SMS messages through a GSM modem that a server shares over TCP/IP: requests
// "TSEND/<n>/<number>/<text>" go out through the client library, the server's confirmations and
// the controller's answers come back through it, each for a named process.

#include "textbench/SharedModem/SNDll.h"

#include <QString>

#include <mutex>
#include <string>

struct TTCP_IP_MODEM_Settings {
    QString gsmNumber;
    QString address;
    int port = 0;
    QString process;
};

// A received text without its first three '/'-separated fields (as many as it has).
QString StripMessageFields(const QString& text);

class TSharedModem {
public:
    // Receive results.
    static constexpr int kNothing = 0;
    static constexpr int kMessage = 1;
    static constexpr int kSendConfirmed = 2;
    static constexpr int kSendFailed = -1;
    static constexpr int kConnectionLost = -10;

    // The library is loaded from `libraryFolder` (the program's folder by default).
    explicit TSharedModem(std::string libraryFolder = {});

    // Stores the settings, loads the library and connects as "SMS_USER-" and the login name.
    bool Open(const QString& gsmNumber, const QString& address, int port, const QString& process);
    bool Close();
    // One request; true when the server took it. A confirmation is then awaited.
    bool Send(const QString& text);
    // The waiting send gives up (its time is over): a late confirmation no longer counts.
    void EndSendWait();
    int Receive(QString& text);

    const TTCP_IP_MODEM_Settings& Settings() const { return settings_; }
    SNDll& Link() { return link_; }

    // The name the server knows this user by.
    static QString UserName();

private:
    SNDll link_;
    TTCP_IP_MODEM_Settings settings_;
    std::mutex lock_;
    bool sendWaiting_ = false;
};
