// Random use of every form vsm9000 opens from its menus (with a port pressed, in each VLAN mode,
// whose menus differ) and their links, against the simulated chassis answering each object at
// random; every Set is checked at the agent (modules/common/tests/FormProperty.h).
#include <modules/common/PortButton.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm9000/ChassisTables.h>
#include <modules/vsm9000/Main.h>

namespace {

using namespace vsm9000;

constexpr char kModel[] = "vsm9000";
constexpr const char* kCurrentMode = "1.3.6.1.4.1.32473.11.28.2.8.1.2.0";

using PropertyTest = modules::testing::FormRecordSuite<TMain, int, kModel, CreateMainForm>;

// With the suite's fixed seeds; scripts/form-property.sh runs it longer with random ones.
TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    auto pressPort = [] {
        for (auto* b : main_->findChildren<modules::TPortButton*>())
            if (b->OnClick) {
                b->OnClick(b);
                break;
            }
    };
    std::vector<modules::testing::FoundForm> forms;
    // The VLAN modes the chassis can be in: disabled, 802.1Q, port based.
    for (int mode : {2, 4, 5}) {
        auto inMode = [mode, pressPort] {
            // The main window enables its VLAN menus by the mode it reads. A mode change tried on
            // a form before restarts the chassis, which comes back in the mode it was given; the
            // mode is set again until the chassis says it.
            for (int tries = 0; tries < 10; ++tries) {
                agent_->control(std::string("set ") + kCurrentMode + " 2 " + std::to_string(mode));
                main_->VlanModeReader->Refresh(1);
                main_->VlanModeReader->Wait(1, 0);
                if (devlib::RowValue(ChassisVlanModeOIDs[1]) ==
                    devlib::LabelOfValue(ChassisVlanModeOIDs[1].labels, mode))
                    break;
            }
            pressPort();
        };
        inMode();
        for (modules::testing::FoundForm& f : modules::testing::WalkForms(main_, inMode)) {
            const bool seen = std::any_of(forms.begin(), forms.end(), [&](const auto& g) { return g.name == f.name; });
            if (!seen)
                forms.push_back(f);
        }
    }
    modules::testing::RunFormProperty(forms, *agent_, *data_, {1, 2});
}

} // namespace
