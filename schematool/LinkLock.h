#pragma once

// The lock around every request on the hub link. It is taken in turn: a thread that waits for it
// gets it before the thread that just let it go can take it again. A fetch sends request after
// request, and with a plain mutex the keep-alive's one request could wait behind all of them.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class LinkLock {
public:
    void lock() {
        std::unique_lock<std::mutex> held(mutex);
        const uint64_t ticket = next++;
        turn.wait(held, [&] { return serving == ticket; });
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> held(mutex);
            ++serving;
        }
        turn.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable turn;
    uint64_t next = 0;
    uint64_t serving = 0;
};
