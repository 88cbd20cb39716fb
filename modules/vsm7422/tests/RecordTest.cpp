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
#include <set>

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

// Every row the agent holds any column of is listed, wherever its holes are (the first column of
// a middle row, the last column of a middle row, a later column of the last row); a hole shows
// empty, and a Set of the line names the writable field it lacks and sends nothing of it.
TEST_F(RecordTest, RowsWithHolesAreListed)
{
    ASSERT_NE(nullptr, main_);
    const std::string column = "1.3.6.1.4.1.32473.11.36.2.1.4.3.1.";
    const char* const values[] = {"", "", "2 1", "2 5", "2 8", "2 512", "2 3"};
    // Port 26 lacks its state too, which the form writes unseen: its Set has no known field.
    struct Hole {
        int port;
        std::set<int> columns; // 2 the first column read, 5 the last listed
    };
    const Hole holes[] = {{10, {2}}, {18, {5}}, {26, {4, 6}}};
    for (const Hole& h : holes)
        for (int c = 1; c <= 6; ++c)
            if (!h.columns.count(c))
                agent_->control("set " + column + std::to_string(c) + "." + std::to_string(h.port) + " " +
                                (c == 1 ? "2 " + std::to_string(h.port) : std::string(values[c])));
    std::unique_ptr<TBWEgressPortForm> f(new TBWEgressPortForm(*main_));
    f->show();
    modules::testing::Settle(f.get());
    plat::ListView* list = f->List;
    std::vector<std::string> ports;
    for (int i = 0; i < list->items().count(); ++i)
        ports.push_back(list->items().item(i)->caption());
    EXPECT_EQ((std::vector<std::string>{"2", "10", "18", "25", "26"}), ports);
    for (const Hole& h : holes) {
        SCOPED_TRACE("port " + std::to_string(h.port));
        plat::ListItem* item = list->findCaption(std::to_string(h.port));
        ASSERT_NE(nullptr, item);
        for (int c = 2; c <= 5; ++c)
            EXPECT_EQ(h.columns.count(c) != 0, item->subItem(c - 2).empty()) << "column " << c;
    }
    // The last line lacks its request unit: a Set sends none and names it.
    plat::ListItem* last = list->findCaption("26");
    ASSERT_NE(nullptr, last);
    list->setSelected(last);
    if (list->OnClick)
        list->OnClick(list);
    modules::testing::Settle(f.get());
    const size_t from = agent_->log().size();
    f->Button("BT_Set")->click();
    modules::testing::Settle(f.get());
    EXPECT_TRUE(modules::testing::SetValuesOf(*agent_, from, column + "4.26").empty());
    EXPECT_NE(std::string::npos,
              modules::testing::FormStatusText(f->Built).find(devlib::StatusRowName(EgressPortBwOIDs, 3)))
        << modules::testing::FormStatusText(f->Built);
    f->hide();
    f.reset();
    for (const Hole& h : holes)
        for (int c = 1; c <= 6; ++c)
            agent_->control("unset " + column + std::to_string(c) + "." + std::to_string(h.port));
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
