// Every settings form of the VSM-7422 module against one simulated switch, each page as the
// form's record holds it (modules/common/tests/FormRecordCases.h): no other page's row, no
// wrong-typed field, nothing after a failed read, and a typed entry written after a line was
// chosen and let go. The test fails when a writable table of the module is on none of the forms.
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7422/Vsm7422Forms.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <modules/vsm7422/Vsm7422Tables.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace vsm7422;

constexpr char kModel[] = "vsm7422";

struct FormEntry {
    const char* name;
    std::function<plat::Form*(const TMain_Form&)> open;
};

// The settings forms that write, each made as its menu item makes it (those that only show what
// they read are left out).
const FormEntry kForms[] = {
    {"BandwidthGeneral", [](const TMain_Form& m) { return new TBWGeneralForm(m); }},
    {"DeviceControl", [](const TMain_Form& m) { return new TDeviceCtrlForm(m); }},
    {"IngressPortControl", [](const TMain_Form& m) { return new TBWIngrPortForm(m); }},
    {"EgressPortControl", [](const TMain_Form& m) { return new TBWEgressPortForm(m); }},
    {"PortFlowControl", [](const TMain_Form& m) { return new TPortFlowCtrlForm(m); }},
    {"PortLock", [](const TMain_Form& m) { return new TPortLockForm(m); }},
    {"ClassOfService", [](const TMain_Form& m) { return new TCosForm(m); }},
    {"DiffServ", [](const TMain_Form& m) { return new TDiffForm(m); }},
};

using RecordTest = modules::testing::FormRecordSuite<TMain_Form, FormEntry, kModel, CreateMainForm>;

TEST_P(RecordTest, EveryPageWritesWhatItsRecordHolds)
{
    ASSERT_NE(nullptr, main_);
    std::unique_ptr<plat::Form> form(GetParam().open(*main_));
    form->show();
    CheckFormRecord(form.get(), *agent_, *data_);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormEntry>& info) { return info.param.name; });

// The DiffServ form's row is its list's current line however the user made it current: the
// editors, the form's own mode and value among them, show that line, and a Set of what the user
// left as it is changes nothing at the switch.
TEST_F(RecordTest, DiffServFollowsTheKeyboard)
{
    ASSERT_NE(nullptr, main_);
    std::unique_ptr<TDiffForm> f(new TDiffForm(*main_));
    f->show();
    modules::testing::Settle(f.get());
    plat::ListView* list = f->LV_DiffServ;
    QTreeView* rows = list->reportView();
    const int count = list->items().count();
    ASSERT_GE(count, 8);
    auto cells = [&] {
        std::vector<std::vector<std::string>> all;
        for (int i = 0; i < count; ++i)
            all.push_back(plat::testing::itemTexts(list->items().item(i)));
        return all;
    };
    auto key = [](Qt::Key k) { return [k](QTreeView* v) { QTest::keyClick(v, k); }; };
    struct Way {
        const char* name;
        int from; // the line clicked first
        std::function<void(QTreeView*)> keys;
        int to; // the line made current (-1: the last)
    };
    const int seven = list->findCaption("7") ? list->findCaption("7")->index() : -2;
    const Way ways[] = {
        {"Down", 3, key(Qt::Key_Down), 4},
        {"Up", 4, key(Qt::Key_Up), 3},
        {"End", 3, key(Qt::Key_End), -1},
        {"Home", 4, key(Qt::Key_Home), 0},
        {"PageDown", 0, key(Qt::Key_PageDown), -3},
        {"type-ahead", 3, [](QTreeView* v) { QTest::keyClicks(v, "7"); }, seven},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        plat::ListItem* clicked = list->items().item(w.from);
        ASSERT_NE(nullptr, clicked);
        rows->scrollTo(rows->model()->index(w.from, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(w.from, 0)).center());
        modules::testing::Settle(f.get());
        ASSERT_EQ(clicked, list->selected());
        w.keys(rows);
        modules::testing::Settle(f.get());
        plat::ListItem* item = list->selected();
        ASSERT_NE(nullptr, item);
        if (w.to == -3)
            EXPECT_NE(w.from, item->index());
        else
            EXPECT_EQ(w.to < 0 ? count - 1 : w.to, item->index());
        EXPECT_EQ(item, f->DiffServListControl->Record().ChosenLine());
        EXPECT_EQ(item->caption(), f->ST_Port->text().toStdString());
        const std::string type = item->subItem(0);
        EXPECT_EQ(type, f->Combo_DiffServType->currentText().toStdString());
        if (type == "DSCP" || type == "TOS") {
            EXPECT_EQ(item->subItem(1), f->Combo_Mode->currentText().toStdString()) << "port " << item->caption();
            if (f->ED_Value->isEnabled())
                EXPECT_EQ(item->subItem(2), f->ED_Value->text().toStdString()) << "port " << item->caption();
        }
        if (std::string(w.name) == "Down") {
            // Set with nothing changed: the switch keeps every port's settings.
            const auto before = cells();
            f->Button("Button2")->click();
            modules::testing::Settle(f.get());
            f->Button("BT_Get")->click();
            modules::testing::Settle(f.get());
            EXPECT_EQ(before, cells());
        }
    }
}

// Every table of the module with a writable row is written by a page of some form above, or by the
// main window's own commands.
TEST_F(RecordTest, EveryWritableTableIsOnAFormOfTheList)
{
    ASSERT_NE(nullptr, main_);
    std::set<const devlib::OidDescriptor*> written = modules::testing::FormTables(main_);
    for (const FormEntry& entry : kForms) {
        std::unique_ptr<plat::Form> form(entry.open(*main_));
        modules::testing::Settle(form.get());
        for (const devlib::OidDescriptor* t : modules::testing::FormTables(form.get()))
            written.insert(t);
    }
    for (const modules::ModuleTable& t : ModuleTables())
        if (modules::testing::HasWritableRow(t.table))
            EXPECT_TRUE(written.count(t.table)) << t.name << " is written by no form of the list";
}

} // namespace
