/*
 * Plays a fixed list of steps against whatever opens the slave side of a pseudo-terminal, and
 * keeps the first thing that went wrong. The builder calls fill steps_, which has no lock, so they
 * must come before start(); run() then works through the list on its own thread. Bytes from the PC
 * gather in received_, and consumed_ marks how far expect steps have matched them. They are read
 * during expect and silence steps, not while a reply is sent. To end early, stopping_ is set first
 * and wake_ written second, so a thread woken from poll() sees the flag. finish() collects the
 * result.
 */
#include "tests/support/ScriptedController.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vxtest {

using Clock = std::chrono::steady_clock;

Bytes hex(const std::string& text) {
    auto bytes = vxsim::parseHex(text);
    if (!bytes) {
        ADD_FAILURE() << "not hex bytes: \"" << text << "\"";
        // The failure is not fatal, so the test runs on with no bytes; an expect step of no bytes
        // passes at once.
        return {};
    }
    return *bytes;
}

ScriptedController::~ScriptedController() {
    // Covers a test that leaves without finish(): a thread that is still joinable when destroyed
    // would end the whole test program.
    stopping_ = true;
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

ScriptedController& ScriptedController::expect(Bytes bytes, std::chrono::milliseconds timeout) {
    steps_.push_back({StepKind::Expect, std::move(bytes), timeout});
    return *this;
}

ScriptedController& ScriptedController::expectFrame(uint8_t command, uint16_t index, Bytes data) {
    return expect(vxsim::encodeFrame({command, index, std::move(data)}));
}

ScriptedController& ScriptedController::reply(Bytes bytes, std::chrono::milliseconds gap) {
    steps_.push_back({StepKind::Reply, std::move(bytes), gap});
    return *this;
}

ScriptedController& ScriptedController::replyFrame(uint8_t command, uint16_t index, Bytes data) {
    return reply(vxsim::encodeFrame({command, index, std::move(data)}));
}

ScriptedController& ScriptedController::silence(std::chrono::milliseconds duration) {
    steps_.push_back({StepKind::Silence, {}, duration});
    return *this;
}

bool ScriptedController::start(std::string* error, int com, const std::string& deviceFolder) {
    if (thread_.joinable()) {
        if (error) {
            *error = "the script runs already";
        }
        return false;
    }
    if (!pty_.open(error)) {
        return false;
    }
    // With com at 0 or below no link is made, and the test opens slavePath() directly.
    if (com > 0 && !link_.create(deviceFolder, com, pty_.slavePath(), error)) {
        return false;
    }
    // Made before the thread starts, because every wait in the script polls it.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
    return true;
}

void ScriptedController::fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    // The first reason is kept; later ones are mostly consequences of it.
    if (failure_.empty()) {
        failure_ = why;
    }
}

// Sleeps for the duration but can be cut short through wake_. True means the whole time passed,
// false that the script is being stopped.
bool ScriptedController::pause(Clock::duration duration) {
    const auto deadline = Clock::now() + duration;
    while (!stopping_) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return true;
        }
        pollfd p{wake_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    return false;
}

void ScriptedController::readUntil(Clock::time_point deadline, size_t enough) {
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            // consumed_ never passes received_.size(), so the difference cannot wrap around. An
            // `enough` of 0 returns without reading.
            if (received_.size() - consumed_ >= enough) {
                return;
            }
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return;
        }
        pollfd p[2] = {{pty_.masterFd(), POLLIN, 0}, {wake_, POLLIN, 0}};
        // Rounded up: 0.3 ms left would otherwise become a time-out of 0, and the loop would spin
        // until the deadline.
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        if (::poll(p, 2, ms) <= 0) {
            continue;
        }
        if (p[0].revents & POLLIN) {
            uint8_t buffer[512];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(mutex_);
                received_.insert(received_.end(), buffer, buffer + n);
                continue;
            }
        }
        if (p[0].revents & (POLLHUP | POLLERR)) {
            // Nobody has the port open (yet): look again shortly.
            pause(std::chrono::milliseconds(10));
        }
    }
}

bool ScriptedController::expectStep(size_t number, const Step& step) {
    readUntil(Clock::now() + step.time, step.bytes.size());
    std::lock_guard lock(mutex_);
    const size_t pending = received_.size() - consumed_;
    // Compares no more than was asked for. With 10 bytes pending and 6 expected, 6 are consumed
    // and 4 stay for the next expect. With 4 pending, `got` is shorter than the step's bytes, so
    // the step fails and the message says that nothing more came in time.
    const size_t n = std::min(pending, step.bytes.size());
    const Bytes got(received_.begin() + static_cast<long>(consumed_),
                    received_.begin() + static_cast<long>(consumed_ + n));
    if (got != step.bytes) {
        if (failure_.empty()) {
            failure_ = "step " + std::to_string(number) + ": expected " +
                       vxsim::hexText(step.bytes) + ", got " +
                       (got.empty() ? std::string("nothing") : vxsim::hexText(got)) +
                       (n < step.bytes.size() ? " (then nothing in time)" : "");
        }
        return false;
    }
    consumed_ += n;
    return true;
}

bool ScriptedController::replyStep(size_t number, const Step& step) {
    // With a gap each chunk is one byte, without one the whole reply. An empty reply makes the
    // chunk 0, but the loop then never runs.
    const size_t chunk = step.time.count() > 0 ? 1 : step.bytes.size();
    for (size_t i = 0; i < step.bytes.size(); i += chunk) {
        // The gap goes between bytes, not before the first: 8 bytes with a gap of 20 ms take 7
        // pauses, about 140 ms.
        if (i > 0 && !pause(step.time)) {
            return false;
        }
        const uint8_t* data = step.bytes.data() + i;
        size_t left = std::min(chunk, step.bytes.size() - i);
        while (left > 0) {
            const ssize_t n = ::write(pty_.masterFd(), data, left);
            if (n > 0) {
                data += n;
                // A write may take part of the chunk; the rest is sent in the next round.
                left -= static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                // The terminal's buffer is full or a signal came: try again shortly, unless the
                // script is being stopped.
                if (!pause(std::chrono::milliseconds(5))) {
                    return false;
                }
            } else {
                fail("step " + std::to_string(number) + ": the reply could not be sent");
                return false;
            }
        }
    }
    return true;
}

void ScriptedController::run() {
    for (size_t i = 0; i < steps_.size() && !stopping_; ++i) {
        const Step& step = steps_[i];
        bool ok = true;
        switch (step.kind) {
        case StepKind::Expect:
            // Steps are numbered from 1 in the failure messages.
            ok = expectStep(i + 1, step);
            break;
        case StepKind::Reply:
            ok = replyStep(i + 1, step);
            break;
        case StepKind::Silence:
            // SIZE_MAX pending bytes are never reached, so this reads for the full duration.
            readUntil(Clock::now() + step.time, SIZE_MAX);
            break;
        }
        if (!ok) {
            break;
        }
    }
    std::lock_guard lock(mutex_);
    // Reached after a failed step as well, so finish() returns as soon as the script breaks off.
    finished_ = true;
    done_.notify_all();
}

bool ScriptedController::finish(std::chrono::milliseconds timeout, std::string* report) {
    bool finished;
    {
        // The lock is held in this block alone: fail() below takes the same mutex, and so does
        // run() at its end, which the join waits for.
        std::unique_lock lock(mutex_);
        finished = done_.wait_for(lock, timeout, [&] { return finished_; });
    }
    if (!finished) {
        // Recorded before the thread is stopped. A step cut short may add a failure of its own,
        // and the time-out should be the one reported.
        fail("the script did not end within " + std::to_string(timeout.count()) + " ms");
    }
    if (thread_.joinable()) {
        stopping_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    if (report) {
        *report = failure_;
    }
    return failure_.empty();
}

Bytes ScriptedController::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

} // namespace vxtest
