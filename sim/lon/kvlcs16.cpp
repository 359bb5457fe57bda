// kvlcs16: a stand-in for the LON companion program of kvbus, for tests. kvbus starts it as
// kvlcs16<N> (a link to this program) with the LON channel N as its argument and its end of the
// message channel as file descriptor 3.
//
// It answers the open message with an open status and read requests with a read reply holding
// what was last written to that index. The file kvlcs16.ini beside the link sets what it does,
// section "Companion":
//   Window=1        announce the window (0: never, so kvbus cannot find it)
//   StartAnswer=0   the answer to every START (non-zero refuses each message)
//   AnswerOpen=1    send an open status; OpenStatus=0 is its value
//   AnswerRead=1    send read replies; ReadCommand=128 is their command byte; ReplyLength=-1
//                   (0 or more) puts that length in the reply, with its data field filled
// Every message received is appended to kvlcs16-<N>.record beside the link as one line:
//   MSG <length> <data words> <S|P: END sent or posted> <hex bytes>
// followed by "CLOSE" or "EOF" when the conversation ends.

#include "links/kvbus/ComPacket.h"
#include "links/kvbus/LonMessages.h"
#include "platform/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace kvbus;

namespace {

struct Scenario {
    bool window = true;
    uint32_t startAnswer = 0;
    bool answerOpen = true;
    uint16_t openStatus = 0;
    bool answerRead = true;
    uint8_t readCommand = 0x80;
    long replyLength = -1;
};

class Companion {
public:
    Companion(int fd, std::string recordPath, Scenario scenario)
        : fd_(fd), recordPath_(std::move(recordPath)), scenario_(scenario) {}

    int run() {
        if (scenario_.window)
            SendPacket(fd_, Packet{PACKET_WINDOW, 0, 0});
        for (;;) {
            Packet p;
            if (!ReceivePacket(fd_, p))
                return finish("EOF");
            if (p.kind == PACKET_CLOSE)
                return finish("CLOSE");
            handle(p);
            flush();
        }
    }

private:
    // A sent or posted step of kvbus's transfers; sent ones are answered at once.
    void handle(const Packet& p) {
        if (p.kind != PACKET_SEND && p.kind != PACKET_POST)
            return;
        const uint32_t answer = windowProc(p.wParam, p.lParam, p.kind == PACKET_POST);
        if (p.kind == PACKET_SEND)
            SendPacket(fd_, Packet{PACKET_REPLY, 0, answer});
    }

    uint32_t windowProc(uint32_t step, uint32_t value, bool posted) {
        switch (step) {
        case STEP_START:
            if (scenario_.startAnswer != 0)
                return scenario_.startAnswer;
            if (value > 65536)
                return 0x8000;
            length_ = value;
            buffer_.assign(length_ + 128, 0);
            words_ = 0;
            started_ = true;
            return 0;
        case STEP_DATA:
            if (!started_)
                return 0x8000;
            if (4 * (words_ + 1) <= buffer_.size())
                PutMessageWord(buffer_.data(), words_, value);
            ++words_;
            return 0;
        case STEP_END:
            if (!started_)
                return 0x8000;
            started_ = false;
            record(posted);
            act();
            return 0;
        default:
            return 0x8000;
        }
    }

    void record(bool posted) {
        FILE* f = std::fopen(recordPath_.c_str(), "a");
        if (!f)
            return;
        std::fprintf(f, "MSG %zu %zu %c", length_, words_, posted ? 'P' : 'S');
        for (size_t i = 0; i < length_; ++i)
            std::fprintf(f, " %02x", buffer_[i]);
        std::fputc('\n', f);
        std::fclose(f);
    }

    void act() {
        const uint8_t* m = buffer_.data();
        switch (Get16(m, field::type)) {
        case MSG_OPEN:
            if (scenario_.answerOpen) {
                LonMessage status = MakeMessage(MSG_OPEN);
                Put16(status.data(), field::openStatus, scenario_.openStatus);
                outgoing_.push_back(status);
            }
            break;
        case MSG_WRITE: {
            const uint16_t n = std::min<uint16_t>(Get16(m, field::writeLength), kMaxData);
            store_[Get16(m, field::writeIndex)].assign(m + field::writeData,
                                                       m + field::writeData + n);
            break;
        }
        case MSG_READ:
            if (scenario_.answerRead)
                outgoing_.push_back(readReply(Get16(m, field::readIndex)));
            break;
        default:
            break;
        }
    }

    LonMessage readReply(uint16_t index) {
        LonMessage reply = MakeMessage(MSG_READ);
        const std::vector<uint8_t>& stored = store_[index];
        Put16(reply.data(), field::readIndex, index);
        reply[field::readCommand] = scenario_.readCommand;
        reply[field::readIsResp] = 1;
        if (scenario_.replyLength >= 0) {
            Put16(reply.data(), field::readLength, uint16_t(scenario_.replyLength));
            for (size_t i = 0; i < kMaxData; ++i)
                reply[field::readData + i] = static_cast<uint8_t>('a' + i % 26);
        } else {
            Put16(reply.data(), field::readLength, uint16_t(stored.size()));
        }
        std::copy(stored.begin(), stored.end(), reply.begin() + field::readData);
        return reply;
    }

    // Sends the queued messages to kvbus's window, each as START, DATA words and END.
    void flush() {
        while (!outgoing_.empty()) {
            const LonMessage m = outgoing_.front();
            outgoing_.pop_front();
            std::vector<uint8_t> buffer(m.size() + 128, 0);
            std::copy(m.begin(), m.end(), buffer.begin());
            if (sendStep(STEP_START, uint32_t(m.size())) != 0)
                continue;
            bool ok = true;
            for (size_t i = 0; ok && i < (m.size() + 4) / 4; ++i)
                ok = sendStep(STEP_DATA, MessageWord(buffer.data(), i)) == 0;
            if (ok)
                sendStep(STEP_END, uint32_t(m.size()));
        }
    }

    // Waits for the answer, serving what kvbus sends meanwhile.
    uint32_t sendStep(uint32_t step, uint32_t value) {
        if (!SendPacket(fd_, Packet{PACKET_SEND, step, value}))
            std::exit(finish("EOF"));
        for (;;) {
            Packet p;
            if (!ReceivePacket(fd_, p))
                std::exit(finish("EOF"));
            if (p.kind == PACKET_REPLY)
                return p.lParam;
            if (p.kind == PACKET_CLOSE)
                std::exit(finish("CLOSE"));
            handle(p);
        }
    }

    int finish(const char* how) {
        if (FILE* f = std::fopen(recordPath_.c_str(), "a")) {
            std::fprintf(f, "%s\n", how);
            std::fclose(f);
        }
        return 0;
    }

    int fd_;
    std::string recordPath_;
    Scenario scenario_;
    std::vector<uint8_t> buffer_;
    size_t length_ = 0;
    size_t words_ = 0;
    bool started_ = false;
    std::map<uint16_t, std::vector<uint8_t>> store_;
    std::deque<LonMessage> outgoing_;
};

} // namespace

int main(int argc, char** argv) {
    const std::string self = argv[0];
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string channel = argc > 1 ? argv[1] : "0";

    const platform::Profile ini(folder + "kvlcs16.ini");
    Scenario s;
    s.window = ini.readInt("Companion", "Window", 1) != 0;
    s.startAnswer = static_cast<uint32_t>(ini.readInt("Companion", "StartAnswer", 0));
    s.answerOpen = ini.readInt("Companion", "AnswerOpen", 1) != 0;
    s.openStatus = static_cast<uint16_t>(ini.readInt("Companion", "OpenStatus", 0));
    s.answerRead = ini.readInt("Companion", "AnswerRead", 1) != 0;
    s.readCommand = static_cast<uint8_t>(ini.readInt("Companion", "ReadCommand", 0x80));
    s.replyLength = ini.readInt("Companion", "ReplyLength", -1);

    Companion companion(kCompanionFd, folder + "kvlcs16-" + channel + ".record", s);
    return companion.run();
}
