#pragma once

// The schema tool through the whole chain: TClientConnection, the hub's server core on a free
// port, the real kvcom loaded from a private copy of the suite, and the simulated controller on a
// pseudo-terminal linked as COM1 in that copy's device folder, with a state file.

#include "common/ClientConnection.h"
#include "hub/HubServer.h"
#include "hub/testing/KvcomCopy.h"
#include "platform/TextCodec.h"
#include "schematool/TConnection.h"
#include "sim/vx310sim/Scenario.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace schematest {

// Windows-1252 bytes of a UTF-8 text (scenario files and the controller's texts).
inline std::string W1252(const char* utf8) {
    return platform::ToWindows1252String(QString::fromUtf8(utf8));
}

struct SchemaEndToEnd : ::testing::Test {
    vxtest::SuiteCopy copy{"schema-e2e"};
    std::unique_ptr<vxsim::Simulator> sim;
    std::unique_ptr<hub::testing::KvcomCopy> kvcom;
    std::unique_ptr<hub::BoundLinkFunctions> functions;
    std::unique_ptr<hub::HubServer> server;
    hub::HubClientTable table;
    std::unique_ptr<TClientConnection> link;
    std::string statePath;
    uint16_t port = 0;

    // Starts everything with a scenario file of this (UTF-8) text.
    void Start(const std::string& scenarioUtf8) {
        const std::string scenarioPath = copy.path("scenario.ini");
        vxtest::writeFile(scenarioPath, W1252(scenarioUtf8.c_str()));
        std::string error;
        auto scenario = vxsim::Scenario::load(scenarioPath, &error);
        ASSERT_TRUE(scenario) << error;
        statePath = copy.path("state.ini");
        sim = std::make_unique<vxsim::Simulator>(*scenario);
        ASSERT_TRUE(sim->start({1, copy.devices(), statePath}, &error)) << error;

        kvcom = std::make_unique<hub::testing::KvcomCopy>(copy.path("libkvcom.so"));
        ASSERT_TRUE(kvcom->ok()) << kvcom->error();
        functions = std::make_unique<hub::BoundLinkFunctions>(kvcom->dll());
        server = std::make_unique<hub::HubServer>(*functions);
        table.ComNumber = 1;
        ASSERT_TRUE(server->HubStartServer(0, table));
        port = server->WaitUntilListening(std::chrono::seconds(5));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server->HubSetComNumber(1));
        link = std::make_unique<TClientConnection>("localhost", port);
        ASSERT_TRUE(link->Connect());
    }

    void TearDown() override {
        link.reset();
        if (server)
            server->HubStopServer();
        server.reset();
        kvcom.reset();
        if (sim)
            sim->stop();
    }

    std::unique_ptr<TConnection> Connection(const QString& id, const QString& code) {
        auto c = std::make_unique<TConnection>(link.get());
        c->SetLogin(id, code, 0);
        c->SetRetryPause(std::chrono::milliseconds(1));
        return c;
    }

    // The commands that reached the controller, in Windows-1252 with its letters decoded.
    std::vector<QString> Commands() const {
        std::vector<QString> out;
        for (const vxsim::TextExchange& e : sim->device().textLog())
            out.push_back(platform::DecodeFromDevice(
                QByteArrayView(e.command.data(), static_cast<qsizetype>(e.command.size()))));
        return out;
    }

    vxsim::Fault Fault(vxsim::FaultKind kind, uint8_t variable, unsigned count, unsigned skip = 0,
                       std::optional<uint8_t> command = std::nullopt) {
        vxsim::Fault f = vxsim::Fault::make(kind);
        f.variable = variable;
        f.count = count;
        f.skip = skip;
        f.command = command;
        return f;
    }

    // The state file as the simulator last wrote it (after every frame).
    std::string State() const {
        sim->waitForFrames(sim->stats().frames(), std::chrono::seconds(5));
        return vxtest::readFile(statePath);
    }
};

} // namespace schematest
