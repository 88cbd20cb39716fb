// Requests joined to controls, offscreen: report lines, list view rows, and values shown in and
// collected from bound controls (whole values, byte parts and single bits).
#include "AgentTestSupport.h"

#include <mib/snmptools/edits/CvSNMPRequest2Edits.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cvsnmp;

namespace {

CvOption kStatusRows[] = {{1, "up"}, {2, "down"}, {3, "testing"}, {0, nullptr}};
CvOptionList kStatus(kStatusRows, CV_NUM_VALUE_OPTION);
// The order of the rows differs from the values: position 0 is "off" with value 2 and position 1
// is "on" with value 1. Mixing up position and value therefore shows in the tests.
CvOption kOnOffRows[] = {{2, "off"}, {1, "on"}, {0, nullptr}};
CvOptionList kOnOff(kOnOffRows, CV_NUM_VALUE_OPTION);

// The bindings refer to these rows by position, so a new row belongs just before the terminating
// one. "secret" is write-only, which makes it the hidden item of the list view test.
CvSNMPVar kRows[] = {
    {"1.3.6.1.4.1.99.1", "flags", CV_SNMP_OCTET_STR, CV_SNMP_READWRITE},
    {"1.3.6.1.4.1.99.2", "address", CV_SNMP_IPADDRESS, CV_SNMP_READWRITE},
    {"1.3.6.1.4.1.99.3", "uptime", CV_SNMP_TIMETICKS, CV_SNMP_READONLY},
    {"1.3.6.1.4.1.99.4", "status", CV_SNMP_INTEGER, CV_SNMP_READWRITE, &kStatus},
    {"1.3.6.1.4.1.99.5", "name", CV_SNMP_DISPLAY_STR, CV_SNMP_READWRITE},
    {"1.3.6.1.4.1.99.6", "secret", CV_SNMP_DISPLAY_STR, CV_SNMP_WRITEONLY},
    {"1.3.6.1.4.1.99.7", "mode", CV_SNMP_INTEGER, CV_SNMP_READWRITE},
    {nullptr},
};

int codeOf(const std::function<void()>& f)
{
    return snmptoolstest::raisedCode(f);
}

// Gives each test a window and a joined request over kRows. The edits member is declared after the
// window it points to, so it is destroyed first; controls created with the window as parent are
// deleted by the window.
class RequestEdits : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget, and the fixture's window is created
    // with each test, so this has to happen at suite level.
    static void SetUpTestSuite() { plat::testing::ensureApplication(); }
    void SetUp() override { edits.request.varList = CvSNMPVarList(kRows, SVT_SV, 0); }
    CvSNMPVarItem& item(int k) { return edits.request.varList.Item(k); }
    std::string text(QLineEdit* e) { return plat::fromQ(e->text()); }

    QWidget window;
    CvSNMPRequest2Edits edits{&window};
};

// Sends report lines in turn to a text box, a status bar, one of its panels and finally a message
// box, checking the wording for each.
TEST_F(RequestEdits, ReportLines)
{
    auto* memo = new QPlainTextEdit(&window);
    edits.setReportControl(memo);
    CvSNMPError error;
    error.message = "(CvSNMP++) Ok!";
    edits.ReportStatus(error);
    edits.request.varList.name = "ifTable";
    // Switches the prefix from "Get:" to "Set:". The name set just above appears as
    // "Request:ifTable" in the lines that follow, while the first line, written without a name,
    // has no such part.
    edits.requestKind = 1;
    error.message = "(SNMPClass) SNMP request timed out!";
    edits.ReportError(error);
    QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The time differs from run to run, so only its form is checked: two digits each for hours,
    // minutes and seconds, then AM or PM.
    QRegularExpression time(" Receive at \\d\\d:\\d\\d:\\d\\d (AM|PM)\\.$");
    EXPECT_TRUE(lines[0].startsWith("Get: (CvSNMP++) Ok!. Receive at ")) << lines[0].toStdString();
    EXPECT_TRUE(time.match(lines[0]).hasMatch()) << lines[0].toStdString();

    EXPECT_TRUE(lines[1].startsWith("Set: (SNMPClass) SNMP request timed out! Request:ifTable. Receive at "))
        << lines[1].toStdString();

    auto* bar = new plat::StatusBar(&window);
    edits.setReportControl(bar);
    edits.Report("x");
    bool simple = false;
    // The test does not fix which panel of the bar takes the text; it is enough that one of them
    // shows it.
    for (plat::StatusPanel* l : bar->findChildren<plat::StatusPanel*>())
        simple = simple || l->text().starts_with("Set: x Request:ifTable. Receive at ");
    EXPECT_TRUE(simple);
    auto* panel = bar->addPanel(100);
    edits.setReportControl(panel);
    edits.Report("y");
    EXPECT_TRUE(panel->text().starts_with("Set: y Request:ifTable. Receive at ")) << panel->text();

    // Without a report control a message box captioned with the program's file name.
    edits.setReportControl(nullptr);
    plat::testing::ScriptedResponder responder;
    // The answer is scripted before the call, because the message box would otherwise wait for a
    // user.
    responder.answerMessage(plat::mrOk, "(SNMP) Variable does not exist!");
    error.message = "(SNMP) Variable does not exist!";
    edits.ReportError(error);
    ASSERT_EQ(responder.messages().size(), 1u);
    // The caption is the file name of the test program, so renaming that program means changing
    // this text too.
    EXPECT_EQ(responder.messages()[0].caption, "snmptools_request_edits");
    EXPECT_TRUE(responder.unexpected().empty());
}

// Binds controls to the items, shows values in them, changes the controls as a user would and
// collects the values again. Two items have two bindings each, which makes the order of the bind()
// calls part of the test.
TEST_F(RequestEdits, ShowAndCollectBoundControls)
{
    std::vector<QCheckBox*> bits;
    for (int i = 0; i < 3; ++i)
        bits.push_back(new QCheckBox(&window));
    // Bits are counted from the highest bit of the first byte: 9 is 0x40 and 15 is 0x01 of the
    // second byte, 0 is 0x80 of the first. The three check boxes belong to these bits in the order
    // given.
    edits.bind({0, 0, CV_SNMP_OCTET_STR, nullptr, {9, 0, 15}, {bits[0], bits[1], bits[2]}});
    std::vector<QLineEdit*> ip, ticks;
    for (int i = 0; i < 4; ++i)
        ip.push_back(new QLineEdit(&window));
    for (int i = 0; i < 5; ++i)
        ticks.push_back(new QLineEdit(&window));
    edits.bind({1, 0, CV_SNMP_IPADDRESS, nullptr, {}, {ip[0], ip[1], ip[2], ip[3]}});
    // Time ticks are spread over five edits: days, hours, minutes, seconds and hundredths.
    edits.bind({2, 0, CV_SNMP_TIMETICKS, nullptr, {}, {ticks[0], ticks[1], ticks[2], ticks[3], ticks[4]}});
    auto* combo = new QComboBox(&window);
    for (const char* l : {"up", "down", "testing"})
        combo->addItem(l);
    edits.bind({3, 0, CV_SNMP_INTEGER, nullptr, {}, {combo}});
    auto* name = new QLineEdit(&window);
    edits.bind({4, 0, CV_SNMP_DISPLAY_STR, nullptr, {}, {name}});
    auto* group = new QGroupBox(&window);
    auto* on = new QCheckBox(&window);
    for (const char* l : {"off", "on"})
        new QRadioButton(l, group);
    // This group and the check box bound next belong to the same item, whose own row has no option
    // list, so the labels come from the binding.
    edits.bind({6, 0, CV_SNMP_INTEGER, &kOnOff, {}, {group}});
    edits.bind({6, 0, CV_SNMP_INTEGER, &kOnOff, {}, {on}});
    // A byte part: the second and third bytes of the flags as a 16-bit number.
    auto* word = new QLabel(&window);
    // The second field of the binding is the byte at which the part begins, here 1.
    edits.bind({0, 1, CV_SNMP_P_UINT16, nullptr, {}, {word}});

    item(0).value = "0040FF";
    item(1).value = "192.168.7.1";
    item(2).value = snmppp::TimeTicks(8640100).get_printable();
    item(3).value = "down";
    item(4).value = "switch";
    item(6).value = "on";
    edits.ShowResult();
    EXPECT_TRUE(bits[0]->isChecked()); // bit 9: 0x40 of the second byte
    EXPECT_FALSE(bits[1]->isChecked());
    EXPECT_TRUE(bits[2]->isChecked() == false);
    EXPECT_EQ(text(ip[0]) + "," + text(ip[3]), "192,1");
    std::string t;
    for (auto* e : ticks)
        t += text(e) + ",";
    // 8640100 hundredths are one day, 8640000, plus 100, which is one second: 1, 0, 0, 1, 0.
    EXPECT_EQ(t, "1,0,0,1,0,");
    EXPECT_EQ(combo->currentText(), "down");
    EXPECT_EQ(text(name), "switch");
    EXPECT_TRUE(group->findChildren<QRadioButton*>()[1]->isChecked());
    EXPECT_TRUE(on->isChecked());
    // The part is read with the low byte first: the bytes 40 FF give 0xFF40, which is 65344.
    EXPECT_EQ(word->text(), QString::number(0xFF40));

    // The user changes the controls; collecting writes the items.
    bits[1]->setChecked(true);
    for (int i = 0; i < 4; ++i)
        ip[std::size_t(i)]->setText(QStringList{"10", "0", "0", "1"}[i]);
    ticks[3]->setText("2");
    combo->setCurrentIndex(2);
    name->setText("sw");
    on->setChecked(false);
    word->setText("258");
    edits.CollectValues();
    // Bits 0 and 9 set, then the 16-bit part 258 over bytes 1 and 2.
    EXPECT_EQ(item(0).value, "800201");
    EXPECT_EQ(item(1).value, "10.0.0.1");
    // Seconds went from 1 to 2, so the ticks grow by 100 to 8640200.
    EXPECT_EQ(item(2).value, snmppp::TimeTicks(8640200).get_printable());
    EXPECT_EQ(item(3).value, "testing");
    EXPECT_EQ(item(4).value, "sw"); // a shorter text leaves nothing of the old one
    // The radio group still says "on" while the check box says off. Because the item has no
    // options of its own, the label's value 2 is stored, not the label.
    EXPECT_EQ(item(6).value, "2");  // the later binding of the same item wins: "off"
    EXPECT_EQ(item(5).value, "");   // not bound: emptied

    // Faults of a binding.
    item(0).value = "00";
    EXPECT_EQ(codeOf([&] { edits.ShowInControls(); }), -518); // bit 9 beyond one byte
}

// Tries one faulty binding at a time, each on a joined request of its own so that no binding from
// an earlier case is left over.
TEST_F(RequestEdits, BindingFaults)
{
    auto check = [&](CvControlBinding b, const char* value, int code) {
        CvSNMPRequest2Edits e(&window);
        e.request.varList = CvSNMPVarList(kRows, SVT_SV, 0);
        // Must come before the binding is moved from on the next line, since the item number is
        // read from it.
        e.request.varList.Item(b.item).value = value;
        e.bind(std::move(b));
        EXPECT_EQ(codeOf([&] { e.ShowInControls(); }), code) << value;
    };
    check({6, 0, CV_SNMP_INTEGER, nullptr, {}, {new QCheckBox(&window)}}, "1", -516);
    check({6, 0, CV_SNMP_INTEGER, nullptr, {}, {new QPushButton(&window)}}, "1", -520);
    // An address needs one edit for each of its four parts, and only two are given.
    check({1, 0, CV_SNMP_IPADDRESS, nullptr, {}, {new QLineEdit(&window), new QLineEdit(&window)}}, "10.0.0.1", -521);
    // A 16-bit part at byte 2 needs the bytes 2 and 3, but the value "0102" has only the bytes 0
    // and 1.
    check({0, 2, CV_SNMP_P_UINT16, nullptr, {}, {new QLabel(&window)}}, "0102", -518);
    check({6, 0, 99, nullptr, {}, {new QLabel(&window)}}, "1", -511);
}

// Builds the columns from the variable list, adds two rows and checks that selecting a row brings
// its values back into the items and the bound control.
TEST_F(RequestEdits, ListViewRowsAndSelection)
{
    auto* list = new plat::ListView(&window);
    list->setViewStyle(plat::vsReport);
    int chainedCalls = 0;
    // Set before attachListView(), to show that attaching keeps calling a handler that is already
    // there.
    list->OnSelectItem = [&](QObject*, plat::ListItem*, bool) { ++chainedCalls; };
    edits.attachListView(list);
    auto* name = new QLineEdit(&window);
    edits.bind({4, 0, CV_SNMP_DISPLAY_STR, nullptr, {}, {name}});
    edits.request.varList.itemType = MVT_FMV;
    edits.PrepareView();
    // Seven columns for seven items: the hidden one and the six shown.
    ASSERT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->columnCaption(0), "secret"); // the hidden item first, width 0
    EXPECT_EQ(list->columnWidth(0), 0);
    EXPECT_EQ(list->columnCaption(1), "flags");
    EXPECT_GT(list->columnWidth(1), 0);
    list->setColumnWidth(2, 77);
    edits.PrepareView(); // enough columns: kept as they are
    // The second PrepareView() must not undo a width the user has set, here 77.
    EXPECT_EQ(list->columnWidth(2), 77);

    edits.PrepareRow();
    // While rows are being received the bound control is disabled; it becomes usable again once a
    // row is selected.
    EXPECT_FALSE(name->isEnabled());
    for (const char* n : {"alpha", "beta"}) {
        item(4).value = n;
        item(5).value = std::string("s-") + n;
        edits.ShowResult();
    }
    ASSERT_EQ(list->items().count(), 2);
    EXPECT_EQ(list->items()[1]->caption(), "s-beta");
    // The caption holds column 0, the hidden "secret", and sub-items count from column 1. Sub-item
    // 4 is therefore column 5, which is "name".
    EXPECT_EQ(list->items()[1]->subItem(4), "beta");
    list->setSelected(list->items()[0]);
    EXPECT_GE(chainedCalls, 1);
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(plat::fromQ(name->text()), "alpha");
    // The hidden column makes this possible: the value is not visible in the list, yet it returns
    // with the selected row.
    EXPECT_EQ(item(5).value, "s-alpha");
    EXPECT_FALSE(edits.rowState());
}

// Selects combo box entries by value and by label, then checks typed values where a refusal opens
// a message box.
TEST_F(RequestEdits, OptionSelectionAndSetValueCheck)
{
    QComboBox combo;
    for (const char* l : {"up", "down", "testing"})
        combo.addItem(l);
    // "2" is found as a value and selects its label "down"; "Testing" below is found as a label
    // regardless of case, and a text that matches neither clears the selection.
    SelectOptionInComboBox(kStatus, &combo, "2");
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectOptionInComboBox(kStatus, &combo, "Testing");
    EXPECT_EQ(combo.currentIndex(), 2);
    SelectOptionInComboBox(kStatus, &combo, "none");
    EXPECT_EQ(combo.currentIndex(), -1);

    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk, "Invalid [IP Address] format!");
    std::string holder = "kept";
    EXPECT_FALSE(ConvertSetValue(holder, "1..2.3.4", CV_SNMP_IPADDRESS));
    // A refused text must leave the old value in place.
    EXPECT_EQ(holder, "kept");
    EXPECT_TRUE(ConvertSetValue(holder, "00.1A.2b.3C.4d.5E", CV_SNMP_MACADDRESS));
    EXPECT_EQ(holder, "001A2b3C4d5E");
    // Still one message: the accepted MAC address did not open a second box.
    EXPECT_EQ(responder.messages().size(), 1u);
    EXPECT_TRUE(responder.unexpected().empty());
}

} // namespace
