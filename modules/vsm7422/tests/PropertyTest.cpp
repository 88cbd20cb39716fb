// Random use of every form vsm7422 opens from its menus (with a port pressed) and their links,
// against the simulated switch answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7422/Vsm7422MainForm.h>

namespace {

using namespace vsm7422;

constexpr char kModel[] = "vsm7422";

using PropertyTest = modules::testing::FormRecordSuite<TMain_Form, int, kModel, CreateMainForm>;

// With the suite's fixed seeds; scripts/form-property.sh runs it longer with random ones.
TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    modules::testing::RunSwitchProperty(main_, *agent_, *data_, {1, 2});
}

} // namespace
