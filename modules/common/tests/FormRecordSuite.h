#pragma once
// A suite of a module's forms against one simulated switch: the switch of `Model` and the data
// file it answers from, and the module's main window on it as `Make` opens it from the command
// line, made once for the suite with a runtime folder of its own. Each `Entry` names one form.
#include "FormRecordCases.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace modules::testing {

template <typename Main, typename Entry, const char* Model, Main* (*Make)(const modules::ModuleArguments&)>
class FormRecordSuite : public ::testing::TestWithParam<Entry> {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        runtime_ = new orvtest::TempDir;
        setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
        setenv("ORV_USER_DIR", runtime_->file("user").c_str(), 1);
        orvtest::SimSwitchOptions options;
        options.listen = std::string("udp:") + kAgentAddress + ":161";
        agent_ = new orvtest::SimSwitch(Model, options);
        data_ = new AgentData(Model, kAgentAddress);
        modules::ModuleArguments args;
        args.address = kAgentAddress;
        args.readCommunity = "public";
        args.writeCommunity = "private";
        main_ = Make(args);
    }
    static void TearDownTestSuite()
    {
        delete main_;
        main_ = nullptr;
        devlib::DestroySnmpSession();
        delete data_;
        delete agent_;
        delete runtime_;
    }
    // The switch answers at an address of its own, which its interface may hold too (a shape of
    // its data): what the tests keep of it is the address it answers at, not the usual loopback.
    static constexpr const char* kAgentAddress = "127.0.0.21";
    static inline orvtest::TempDir* runtime_ = nullptr;
    static inline orvtest::SimSwitch* agent_ = nullptr;
    static inline AgentData* data_ = nullptr;
    static inline Main* main_ = nullptr;
};

} // namespace modules::testing
