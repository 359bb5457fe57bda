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

#include "platform/Profile.h"
#include "sim/lon/CompanionChannel.h"
#include "sim/lon/LonMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace vxlon;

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

constexpr uint32_t kRefused = 0x8000;

class Companion {
public:
    Companion(int fd, std::string recordPath, Scenario scenario)
        : fd_(fd), recordPath_(std::move(recordPath)), scenario_(scenario) {}

    int run() {
        if (scenario_.window) {
            sendPacket(fd_, PacketKind::Window, 0, 0);
        }
        for (;;) {
            Packet p;
            if (!receivePacket(fd_, p)) {
                return finish("EOF");
            }
            if (p.kind == static_cast<uint32_t>(PacketKind::Close)) {
                return finish("CLOSE");
            }
            handle(p);
            flush();
        }
    }

private:
    // A sent or posted step of the link's transfers; sent ones are answered at once.
    void handle(const Packet& p) {
        const bool sent = p.kind == static_cast<uint32_t>(PacketKind::Send);
        const bool posted = p.kind == static_cast<uint32_t>(PacketKind::Post);
        if (!sent && !posted) {
            return;
        }
        const uint32_t answer = windowProc(p.wParam, p.lParam, posted);
        if (sent) {
            sendPacket(fd_, PacketKind::Reply, 0, answer);
        }
    }

    uint32_t windowProc(uint32_t step, uint32_t value, bool posted) {
        switch (static_cast<Step>(step)) {
        case Step::Start:
            if (scenario_.startAnswer != 0) {
                return scenario_.startAnswer;
            }
            if (value > 65536) {
                return kRefused;
            }
            length_ = value;
            buffer_.assign(length_ + 128, 0);
            words_ = 0;
            started_ = true;
            return 0;
        case Step::Data:
            if (!started_) {
                return kRefused;
            }
            if (4 * (words_ + 1) <= buffer_.size()) {
                putMessageWord(buffer_.data(), words_, value);
            }
            ++words_;
            return 0;
        case Step::End:
            if (!started_) {
                return kRefused;
            }
            started_ = false;
            record(posted);
            act();
            return 0;
        }
        return kRefused;
    }

    void record(bool posted) {
        FILE* f = std::fopen(recordPath_.c_str(), "a");
        if (!f) {
            return;
        }
        std::fprintf(f, "MSG %zu %zu %c", length_, words_, posted ? 'P' : 'S');
        for (size_t i = 0; i < length_; ++i) {
            std::fprintf(f, " %02x", buffer_[i]);
        }
        std::fputc('\n', f);
        std::fclose(f);
    }

    void act() {
        Message m{};
        std::copy_n(buffer_.begin(), std::min(buffer_.size(), kMessageSize), m.begin());
        if (messageType(m) == kOpen) {
            if (scenario_.answerOpen) {
                outgoing_.push_back(openStatus(scenario_.openStatus));
            }
        } else if (auto write = decodeWrite(m)) {
            store_[write->index] = write->data;
        } else if (auto read = decodeRead(m)) {
            if (scenario_.answerRead) {
                outgoing_.push_back(readReply(read->index));
            }
        }
    }

    Message readReply(uint16_t index) {
        const Bytes& stored = store_[index];
        if (scenario_.replyLength >= 0) {
            return patternedReadReply(index, scenario_.readCommand,
                                      static_cast<uint16_t>(scenario_.replyLength), stored);
        }
        return vxlon::readReply(index, scenario_.readCommand, static_cast<uint16_t>(stored.size()),
                                stored);
    }

    // Sends the queued messages to the link's window, each as Start, Data words and End.
    void flush() {
        while (!outgoing_.empty()) {
            const Message m = outgoing_.front();
            outgoing_.pop_front();
            std::vector<uint8_t> buffer(m.size() + 128, 0);
            std::copy(m.begin(), m.end(), buffer.begin());
            if (sendStep(Step::Start, static_cast<uint32_t>(m.size())) != 0) {
                continue;
            }
            bool ok = true;
            for (size_t i = 0; ok && i < (m.size() + 4) / 4; ++i) {
                ok = sendStep(Step::Data, messageWord(buffer.data(), i)) == 0;
            }
            if (ok) {
                sendStep(Step::End, static_cast<uint32_t>(m.size()));
            }
        }
    }

    // Waits for the answer, serving what the link sends meanwhile.
    uint32_t sendStep(Step step, uint32_t value) {
        if (!sendPacket(fd_, PacketKind::Send, static_cast<uint32_t>(step), value)) {
            std::exit(finish("EOF"));
        }
        for (;;) {
            Packet p;
            if (!receivePacket(fd_, p)) {
                std::exit(finish("EOF"));
            }
            if (p.kind == static_cast<uint32_t>(PacketKind::Reply)) {
                return p.lParam;
            }
            if (p.kind == static_cast<uint32_t>(PacketKind::Close)) {
                std::exit(finish("CLOSE"));
            }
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
    std::map<uint16_t, Bytes> store_;
    std::deque<Message> outgoing_;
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

    Companion companion(kLinkFd, folder + "kvlcs16-" + channel + ".record", s);
    return companion.run();
}
