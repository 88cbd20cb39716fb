// Random use of every form vsm7422 opens from its menus (with a port pressed) and their links,
// against the simulated switch answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/common/PortButton.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7422/Vsm7422MainForm.h>

namespace {

using namespace vsm7422;

constexpr char kModel[] = "vsm7422";

using PropertyTest = modules::testing::FormRecordSuite<TMain_Form, int, kModel, CreateMainForm>;

// Disabled in the suite until every form of this program sends only what was read or entered:
// some still fail it (scripts/form-property.sh runs it with random seeds).
TEST_F(PropertyTest, DISABLED_EveryFormSendsOnlyWhatWasReadOrEntered)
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
    std::vector<modules::testing::FoundForm> forms = modules::testing::WalkForms(main_, pressPort);
    modules::testing::RunFormProperty(forms, *agent_, *data_, {1, 2});
}

} // namespace
