#pragma once

// For benchmarks: the simulated controller on COM1 of a suite copy, and a hub server in this
// process on the copy's kvcom, counting the bytes on the wire. Throws when a part does not start.

#include "hub/HubServer.h"
#include "hub/testing/CountingLink.h"
#include "hub/testing/KvcomCopy.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace hub::testing {

class InProcessHub {
public:
    // `port` 0: a free one, read back by port().
    InProcessHub(const vxtest::SuiteCopy& copy, const vxsim::Scenario& scenario, uint16_t port = 0)
        : sim_(scenario) {
        std::string error;
        if (!sim_.start({1, copy.devices(), ""}, &error))
            throw std::runtime_error(error);
        kvcom_ = std::make_unique<KvcomCopy>(copy.path("libkvcom.so"));
        if (!kvcom_->ok())
            throw std::runtime_error(kvcom_->error());
        link_ = std::make_unique<CountingLink>(kvcom_->dll());
        server_ = std::make_unique<hub::HubServer>(*link_);
        table_.ComNumber = 1;
        if (!server_->HubStartServer(port, table_))
            throw std::runtime_error("hub server");
        port_ = server_->WaitUntilListening(std::chrono::seconds(5));
        server_->HubSetComNumber(1);
    }

    uint16_t port() const { return port_; }
    CountingLink& link() { return *link_; }
    vxsim::Simulator& sim() { return sim_; }
    // The server, then the controller; also done when the object goes.
    void stop() {
        server_->HubStopServer();
        sim_.stop();
    }

private:
    vxsim::Simulator sim_;
    std::unique_ptr<KvcomCopy> kvcom_;
    hub::HubClientTable table_; // the server serves it while it runs
    std::unique_ptr<CountingLink> link_;
    std::unique_ptr<hub::HubServer> server_;
    uint16_t port_ = 0;
};

} // namespace hub::testing
