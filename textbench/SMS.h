#pragma once

// The text bench in the place of the controller's GSM modem: answers the AT commands that the
// controller sends to its modem, takes the messages it sends (answers and alarms), and delivers
// the engineer's commands to it as incoming messages, on a serial port at 9600 8N1.

#include "textbench/CakeCom.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <mutex>

class TSMS {
public:
    TSMS();
    ~TSMS();
    TSMS(const TSMS&) = delete;
    TSMS& operator=(const TSMS&) = delete;

    // Opens COM number `comNumber` of the device folder; false when no port opened.
    bool Open(int comNumber);
    bool Close();
    // Delivers `text` to the controller as an incoming message from `sender`.
    void SendToDevice(const QString& text, const QString& sender);
    // The oldest waiting message from the controller (with its closing Ctrl-Z), once. The
    // controller sends an answer's parts one right after the other: each waits its turn.
    bool GetMessage(QString& text);

    TCakeCom& Port() { return port_; }

private:
    void OnReceiveChar(TCakeCom* sender, char rxChar, std::uint32_t inBuffer);
    void answerLine(const QByteArray& line);
    bool write(const QByteArray& bytes);

    TCakeCom port_;
    // Reader thread only.
    char messageServiceMode_ = '0';
    bool textMode_ = false;

    std::mutex messageLock_;
    std::deque<QString> messages_;
};
