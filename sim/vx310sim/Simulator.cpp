/*
 * Runs the simulated controller's end of the line on one thread. serve() feeds the bytes from the
 * pseudo-terminal to a FrameDecoder; handle() passes good frames to answer(), which asks the
 * device, applies the matching faults and hands the bytes to send() for pacing. Each finished or
 * dropped frame ends in countFrame(), which updates the counters, writes the state file and wakes
 * waitForFrames(). Faults, baud rate and counters are shared with the caller's threads under
 * mutex_. stop() ends every wait through the stopping_ flag and the wake_ event.
 */
#include "sim/vx310sim/Simulator.h"

#include "platform/Profile.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vxsim {

using Clock = std::chrono::steady_clock;

Simulator::Simulator(const Scenario& scenario) : device_(scenario), baud_(scenario.baud) {
    for (const Fault& f : scenario.faults) {
        faults_.push_back(ActiveFault{f, 0});
    }
}

// A std::thread that is still joinable when destroyed ends the program, so the thread is joined
// here.
Simulator::~Simulator() {
    stop();
}

// The order matters: the link needs the slave path of an open terminal, and the thread uses the
// terminal, wake_ and stopping_, so it starts last. A step that fails undoes the ones before it.
// Calling this on a running simulator stops it first.
bool Simulator::start(const SimulatorOptions& options, std::string* error) {
    stop();
    options_ = options;
    if (!pty_.open(error)) {
        return false;
    }
    if (options.comNumber != 0) {
        replacedLink_.clear();
        if (!link_.create(options.deviceFolder, options.comNumber, pty_.slavePath(), error,
                          &replacedLink_)) {
            pty_.close();
            return false;
        }
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        if (error) {
            *error = std::string("cannot create an event: ") + std::strerror(errno);
        }
        link_.remove();
        pty_.close();
        return false;
    }
    // An earlier stop() leaves the flag set, and serve() would return at once.
    stopping_ = false;
    // With a state path set, the file is there before the first request arrives.
    writeState();
    thread_ = std::thread([this] { serve(); });
    return true;
}

// May be called repeatedly or without a start. The flag is set before the event is written, so a
// pause() woken by it sees the flag and returns. Nobody reads the event, so it stays signalled and
// later polls return at once too. The descriptors are closed only after the join, because the
// thread polls them until then.
void Simulator::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
    link_.remove();
    pty_.close();
}

void Simulator::addFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(ActiveFault{std::move(fault), 0});
}

void Simulator::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void Simulator::setBaud(unsigned baud) {
    std::lock_guard lock(mutex_);
    baud_ = baud;
}

SimulatorStats Simulator::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

// The count runs from construction, not from this call: waitForFrames(3) returns at once if three
// frames are already finished.
bool Simulator::waitForFrames(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return statsChanged_.wait_for(lock, timeout, [&] { return finishedFrames_ >= count; });
}

// Loops against a fixed deadline because poll() can return early, on a signal for instance. A
// duration of zero or less returns true without sleeping, unless the simulator is stopping.
bool Simulator::pause(Clock::duration duration) {
    const auto deadline = Clock::now() + duration;
    while (!stopping_) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return true;
        }
        pollfd p{wake_, POLLIN, 0};
        // Rounded up: 0.4 ms left becomes 1 ms, where rounding down would give 0 and a busy loop
        // until the deadline.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        ::poll(&p, 1, static_cast<int>(ms));
    }
    return false;
}

void Simulator::serve() {
    FrameDecoder decoder;
    auto lastByte = Clock::now();
    // The decoder keeps a running total of skipped bytes; remembering the last value lets only the
    // increase be added to the statistics.
    uint64_t skippedBefore = 0;
    while (!stopping_) {
        // Between frames the wait has no limit. Inside a frame it ends when the gap does: 120 ms
        // after the last byte, 180 ms remain.
        int timeout = -1;
        if (decoder.inFrame()) {
            const auto left = kFrameGap - (Clock::now() - lastByte);
            timeout = static_cast<int>(
                std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        pollfd p[2] = {{pty_.masterFd(), POLLIN, 0}, {wake_, POLLIN, 0}};
        const int r = ::poll(p, 2, timeout);
        if (r < 0 && errno != EINTR) {
            break;
        }
        if (p[1].revents) {
            break;
        }
        // Tested before reading, so that bytes arriving after the gap start a new frame and do not
        // complete the old one.
        if (decoder.inFrame() && Clock::now() - lastByte > kFrameGap) {
            decoder.reset();
            countFrame(&SimulatorStats::brokenOff);
        }
        if (p[0].revents & POLLIN) {
            uint8_t buffer[512];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                lastByte = Clock::now();
                for (ssize_t i = 0; i < n && !stopping_; ++i) {
                    auto result = decoder.feed(buffer[i]);
                    if (decoder.skippedBytes() != skippedBefore) {
                        std::lock_guard lock(mutex_);
                        stats_.noiseBytes += decoder.skippedBytes() - skippedBefore;
                        skippedBefore = decoder.skippedBytes();
                    }
                    if (result) {
                        handle(*result);
                    }
                }
                // Goes back to poll() while data still comes in, so a hang-up is looked at only
                // when nothing was read.
                continue;
            }
        }
        // poll() reports a hang-up immediately every time, so without the pause this loop would
        // spin until a client opens the port.
        if (p[0].revents & (POLLHUP | POLLERR)) {
            // No one has the slave side open: wait for the next user.
            pause(std::chrono::milliseconds(20));
        }
    }
}

// The counter goes up first, then the file is written, and only then does finishedFrames_ rise, so
// whoever waitForFrames() releases finds the frame in the file. The lock is dropped in between
// because writeState() reaches stats(), which takes the same non-recursive mutex.
void Simulator::countFrame(uint64_t SimulatorStats::*counter) {
    {
        std::lock_guard lock(mutex_);
        ++(stats_.*counter);
    }
    writeState();
    {
        std::lock_guard lock(mutex_);
        ++finishedFrames_;
    }
    statsChanged_.notify_all();
}

// A request is counted after its answer has gone out, so a client can hold the answer before
// stats() shows the request.
void Simulator::handle(const FrameDecoder::Result& result) {
    switch (result.outcome) {
    case FrameDecoder::Outcome::BadSum:
        countFrame(&SimulatorStats::badSum);
        return;
    case FrameDecoder::Outcome::BadLength:
        countFrame(&SimulatorStats::badLength);
        return;
    case FrameDecoder::Outcome::Frame:
        answer(result.frame);
        countFrame(&SimulatorStats::requests);
        return;
    }
}

// Several faults can act on one request: noise is joined in list order, delays add up, the longest
// trickle applies and the last error command wins.
Simulator::Actions Simulator::faultActions(const Frame& request) {
    std::lock_guard lock(mutex_);
    Actions a;
    for (ActiveFault& active : faults_) {
        const Fault& f = active.fault;
        if (!f.matches(request)) {
            continue;
        }
        const uint64_t n = active.seen++;
        // Only matching requests advance seen. With skip 1 and count 2, request 0 passes, 1 and 2
        // are hit and 3 passes again; count 0 has no end. The sum is formed in 64 bits so that
        // large values do not wrap.
        if (n < f.skip || (f.count != 0 && n >= uint64_t(f.skip) + f.count)) {
            continue;
        }
        ++stats_.faults;
        switch (f.kind) {
        case FaultKind::NoAnswer:
            a.noAnswer = true;
            break;
        case FaultKind::WrongSum:
            a.wrongSum = true;
            break;
        case FaultKind::ErrorAnswer:
            a.errorCommand = f.answerCommand;
            break;
        case FaultKind::Noise:
            a.noise.insert(a.noise.end(), f.noise.begin(), f.noise.end());
            break;
        case FaultKind::Delay:
            a.delay += f.duration;
            break;
        case FaultKind::Trickle:
            a.trickle = std::max(a.trickle, f.duration);
            break;
        }
    }
    return a;
}

void Simulator::answer(const Frame& request) {
    // Decided before the faults are consulted, so a request to an unlisted address uses up no
    // fault's skip or count.
    if (!device_.answers(request.busAddress())) {
        std::lock_guard lock(mutex_);
        ++stats_.silent;
        return;
    }
    const Actions a = faultActions(request);
    // A controller whose answer is lost or refused has not taken the request (a message stays
    // queued until its clearing is answered).
    std::optional<Frame> reply =
        device_.answer(request, !a.noAnswer && !a.errorCommand && !a.wrongSum);
    if (!reply) {
        std::lock_guard lock(mutex_);
        ++stats_.silent;
        return;
    }
    // The device has been asked by now, with the flag that tells it the answer will be lost. Such
    // a request counts as neither silent nor answered.
    if (a.noAnswer) {
        return;
    }
    // Bus address and variable stay. The change comes before encodeFrame(), so length and sum fit
    // the emptied frame.
    if (a.errorCommand) {
        reply->command = *a.errorCommand;
        reply->data.clear();
    }
    Bytes bytes = a.noise;
    const Bytes frame = encodeFrame(*reply);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // The sum is the last byte. It is raised by one modulo 256: 8E becomes 8F, FF becomes 00.
    if (a.wrongSum) {
        bytes.back() = static_cast<uint8_t>(bytes.back() + 1);
    }
    if (a.delay.count() > 0 && !pause(a.delay)) {
        return;
    }
    send(bytes, a.trickle);
    // Locked only after sending, because send() takes the same mutex for the baud rate and a paced
    // answer can last long.
    std::lock_guard lock(mutex_);
    ++stats_.answered;
}

// The rate is copied once, so a setBaud() during an answer takes effect with the next one. At 300
// baud a byte takes 33,333 microseconds; baud 0 means no pacing.
void Simulator::send(const Bytes& bytes, std::chrono::milliseconds gap) {
    unsigned baud;
    {
        std::lock_guard lock(mutex_);
        baud = baud_;
    }
    // Ten bit times a byte: start, eight data bits, stop.
    const auto byteTime = baud == 0 ? Clock::duration::zero()
                                    : std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::microseconds(10'000'000 / baud));
    if (byteTime == Clock::duration::zero() && gap.count() == 0) {
        writeAll(bytes.data(), bytes.size());
        return;
    }
    // Each byte is due at a time reckoned from the start, not from the byte before, so late
    // wake-ups do not add up. With no baud rate and a 40 ms gap, six bytes leave at 0, 40, 80 and
    // so on to 200 ms.
    const auto start = Clock::now();
    const auto step = byteTime + gap;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A byte is on the wire when its last bit has been sent.
        if (!pause(start + byteTime + step * static_cast<long>(i) - Clock::now()) ||
            !writeAll(&bytes[i], 1)) {
            return;
        }
    }
}

// A write may take only some of the bytes, so it continues with the rest. False means that stop()
// came or the write failed with bytes left over.
bool Simulator::writeAll(const uint8_t* bytes, size_t count) {
    while (count > 0 && !stopping_) {
        const ssize_t n = ::write(pty_.masterFd(), bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Waits at most 100 ms for room; wake_ is included so that stop() is noticed at once.
            pollfd p[2] = {{pty_.masterFd(), POLLOUT, 0}, {wake_, POLLIN, 0}};
            ::poll(p, 2, 100);
            continue;
        }
        return false; // the slave side went away
    }
    return count == 0;
}

std::string Simulator::stateText() const {
    // A copy taken under mutex_, which is free again before the device state is entered.
    const SimulatorStats s = stats();
    std::ostringstream out;
    out << "[Simulator]\r\n"
        << "Slave=" << pty_.slavePath() << "\r\n"
        << "Link=" << link_.path() << "\r\n"
        << "Requests=" << s.requests << "\r\n"
        << "Answered=" << s.answered << "\r\n"
        << "Silent=" << s.silent << "\r\n"
        << "BadSum=" << s.badSum << "\r\n"
        << "BadLength=" << s.badLength << "\r\n"
        << "BrokenOff=" << s.brokenOff << "\r\n"
        << "NoiseBytes=" << s.noiseBytes << "\r\n"
        << "Faults=" << s.faults << "\r\n"
        << "Frames=" << s.frames() << "\r\n";
    device_.withState([&](const DeviceState& d) {
        out << "MessageWaiting=" << (d.messageWaiting ? 1 : 0) << "\r\n"
            << "Addresses=";
        for (uint8_t address : d.busAddresses) {
            out << (address == *d.busAddresses.begin() ? "" : " ") << unsigned(address);
        }
        out << "\r\n";
        // Answering addresses, and any other that holds values.
        std::set<uint8_t> shown = d.busAddresses;
        for (const auto& entry : d.store.all()) {
            // The upper byte of the key is the bus address: 0x030C gives 3. The set keeps an
            // address with many values down to one section.
            shown.insert(static_cast<uint8_t>(entry.first >> 8));
        }
        for (uint8_t address : shown) {
            out << "[Bus " << unsigned(address) << "]\r\n";
            for (const auto& [variable, value] : d.store.ofAddress(address)) {
                out << unsigned(variable) << "=" << hexText(value) << "\r\n";
            }
        }
        out << "[Text]\r\n"
            << "Count=" << d.textLog.size() << "\r\n";
        for (size_t i = 0; i < d.textLog.size(); ++i) {
            const TextExchange& t = d.textLog[i];
            // Entries count from 1. Command and answer are written as hex, so line ends or other
            // bytes in them cannot break the ini lines.
            const std::string n = std::to_string(i + 1);
            out << n << ".Address=" << unsigned(t.busAddress) << "\r\n"
                << n << ".Command=" << hexText(Bytes(t.command.begin(), t.command.end())) << "\r\n"
                << n << ".Answer=" << hexText(Bytes(t.answer.begin(), t.answer.end())) << "\r\n";
        }
        out << "[Writes]\r\n"
            << "Count=" << d.writeLog.size() << "\r\n"
            << "Restarts=" << d.controller.restarts << "\r\n";
        for (size_t i = 0; i < d.writeLog.size(); ++i) {
            const VariableWrite& w = d.writeLog[i];
            out << i + 1 << "=" << unsigned(w.busAddress) << "." << unsigned(w.variable) << " "
                << hexText(w.data) << "\r\n";
        }
        out << controllerStateText(d.controller);
    });
    return out.str();
}

void Simulator::writeState() const {
    // Without a path the text is not even built.
    if (!options_.statePath.empty()) {
        // Written after every frame: no flush to the disk, which could hold up the next answer.
        platform::ReplaceFileAtomically(options_.statePath, stateText(), nullptr, false);
    }
}

} // namespace vxsim
