// The access point window and its advanced settings against the simulated access point, each page
// as the form's record holds it (modules/common/tests/FormRecordCases.h): no wrong-typed field is
// written and each is named, and a group whose read failed writes nothing and says so.
#include "ApTestSupport.h"

#include <modules/common/tests/FormRecordCases.h>
#include <modules/skylane/ui/AdvancedForm.h>

#include <memory>

using namespace skylane;
using namespace aptest;

namespace {

class SkylaneRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        skylane::ResetMessageTables();
        skylane::SnmpData = {"127.0.0.2", "public", "private", ""};
        skylane::SysIniInfo = {"Wireless AP SNMP Utility", false};
        orvtest::SimSwitchOptions options;
        options.listen = "udp:127.0.0.2:161,udp:127.0.0.3:161";
        options.restartSeconds = 1;
        agent_ = std::make_unique<orvtest::SimSwitch>("simap", options);
        // Apply ends with a System Reset: the access point is back before it is read again.
        modules::testing::AfterWrite() = [this] { agent_->waitAwake(); };
        form_ = new TMainForm(program_.path(), program_.ini());
        ProgressWatch watch(form_);
        form_->show();
        EXPECT_TRUE(pumpUntil([&] { return watch.done; }));
    }
    void TearDown() override
    {
        modules::testing::AfterWrite() = nullptr;
        delete form_;
        devlib::DestroySnmpSession();
    }

    ProgramDir program_;
    std::unique_ptr<orvtest::SimSwitch> agent_;
    TMainForm* form_ = nullptr;
};

TEST_F(SkylaneRecordTest, EveryGroupOfTheMainWindowWritesWhatItsRecordHolds)
{
    const modules::testing::AgentData data("simap");
    modules::testing::CheckFormRecord(form_, *agent_, data);
}

TEST_F(SkylaneRecordTest, TheAdvancedSettingsWriteWhatTheirRecordHolds)
{
    const modules::testing::AgentData data("simap");
    TAdvancedForm advanced(*form_);
    advanced.show();
    modules::testing::CheckFormRecord(&advanced, *agent_, data);
}

} // namespace
