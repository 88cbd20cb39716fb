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
        agent_ = new orvtest::SimSwitch(Model);
        data_ = new AgentData(Model);
        modules::ModuleArguments args;
        args.address = "127.0.0.1";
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
    static inline orvtest::TempDir* runtime_ = nullptr;
    static inline orvtest::SimSwitch* agent_ = nullptr;
    static inline AgentData* data_ = nullptr;
    static inline Main* main_ = nullptr;
};

} // namespace modules::testing
