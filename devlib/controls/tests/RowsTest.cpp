// Row functions, row editors and input rules without an agent: conditions, "$" references,
// expressions, instance texts, and what the editors show and give back.
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>
#include <tests/support/RecordAccess.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <deque>

using namespace devlib;

namespace {

// A table whose rows hold the given value texts (no session needed).
struct Rows {
    std::vector<OidDescriptor> table;
    std::deque<std::string> values;
    explicit Rows(std::vector<OidDescriptor> rows, const std::vector<std::string>& texts = {})
    {
        table = std::move(rows);
        for (size_t i = 0; i < table.size(); ++i) {
            values.push_back(i < texts.size() ? texts[i] : std::string());
            table[i].value = &values.back();
            table[i].selected = 1;
        }
        table.push_back({});
    }
    OidDescriptor* get() { return table.data(); }
};

OidDescriptor row(uint8_t type, const char* name = "r", uint32_t access = CV_ACCESS_READWRITE,
                  const OidLabel* labels = nullptr)
{
    return OidDescriptor{"1.3.6.1.4.1.32473.1", name, type, access, labels};
}

TEST(RowFunctions, SubstitutesRowReferences)
{
    std::vector<OidDescriptor> r(13, row(CV_TYPE_OCTETS));
    std::vector<std::string> v(13);
    v[0] = "7";
    v[12] = "x";
    Rows t(r, v);
    EXPECT_EQ("7+x", SubstituteRowValues(t.get(), "$0+$12"));
    EXPECT_EQ("a$b", SubstituteRowValues(t.get(), "a$b"));
    EXPECT_EQ("end$", SubstituteRowValues(t.get(), "end$"));
    EXPECT_EQ("$13*2", SubstituteRowValues(t.get(), "$13*2")); // no such row: left as written
}

TEST(RowFunctions, ComparisonsAndConditions)
{
    Rows t({row(CV_TYPE_OCTETS), row(CV_TYPE_OCTETS), row(CV_TYPE_OCTETS)}, {"1", "3", "10"});
    const struct {
        const char* term;
        bool expected;
    } cases[] = {
        {"2>9", false}, {"2>=10", true},        {"2>=2", false},        {"2<>10", false},
        {"2=10", true}, {"2= 10", false},       {"1<=5", true},         {"1<5", true},
        {"2", false},   {"3=", false},          {"x=1", false},         {"99=10", false},
        {"", true},     {"0=1|0=2&0=2", false}, {"0=1&1=2|2=10", true}, {"0=1&1=3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, EvaluateRowCondition(t.get(), c.term)) << c.term;
    size_t pos = 0, len = 0;
    ASSERT_TRUE(FindConditionOperator("1<=5", pos, len));
    EXPECT_EQ(1u, pos);
    EXPECT_EQ(2u, len);
}

TEST(RowFunctions, ExpressionsFormatByTypeNameOrDisplayType)
{
    Rows t({row(CV_TYPE_INTEGER), row(CV_TYPE_UNSIGNED), row(CV_TYPE_OCTETS), row(CV_TYPE_INTEGER)},
           {"-1.5", "250", "text", "7"});
    std::vector<SnmpOIDExpression> e = {
        {0, "$0", "", "", "uint"}, // -1.5 truncated to -1, shown unsigned
        {1, "$1/100", "$1*100", "", "double"},
        {2, "$3*2", "$3*2", "old", ""}, // no type name and an octet row: nothing made
        {3, "$3", "", "", "UInt"},
    };
    ApplyOidExpressions(e, t.get(), false);
    EXPECT_EQ("4294967295", t.values[0]);
    EXPECT_EQ("2.5", t.values[1]);
    EXPECT_EQ("old", t.values[2]);
    EXPECT_EQ("7", t.values[3]);
    // The write side follows the display type: 2.5 * 100 as an unsigned number.
    ApplyOidExpressions(e, t.get(), true);
    EXPECT_EQ("250", t.values[1]);
}

TEST(RowFunctions, InstanceSuffixByDisplayType)
{
    static const OidLabel labels[] = {{1, "up", nullptr}, {2, "down", nullptr}, {}};
    Rows t({row(CV_TYPE_INT64), row(CV_TYPE_UINT64), row(CV_TYPE_MAC), row(CV_TYPE_BOOL),
            row(CV_TYPE_INTEGER, "s", CV_ACCESS_READ, labels), row(CV_TYPE_OCTETS)},
           {"-1", "256", "", "true", "down", "ab"});
    std::string out;
    CvSnmpOIDsControl::MakeInstanceSuffix(t.get(), 0, 1, out);
    EXPECT_EQ("255.255.255.255.255.255.255.255", out);
    CvSnmpOIDsControl::MakeInstanceSuffix(t.get(), 1, 1, out);
    EXPECT_EQ("0.1.0.0.0.0.0.0", out);
    CvSnmpOIDsControl::MakeInstanceSuffix(t.get(), 2, 4, out); // the empty MAC adds nothing, not even "."
    EXPECT_EQ("1.2.2.97.98", out);
}

TEST(RowFunctions, ListedRowsAndEditorKinds)
{
    EXPECT_FALSE(IsListedRow(row(CV_TYPE_INTEGER, "w", CV_ACCESS_WRITE), 2));
    OidDescriptor index{"", "", CV_TYPE_INTEGER, CV_ACCESS_INDEX};
    index.selected = 1;
    EXPECT_TRUE(IsListedRow(index, 2));
    EXPECT_FALSE(IsListedRow(index, 1));
    static const OidLabel labels[] = {{1, "a", nullptr}, {}};
    EXPECT_EQ(CV_EDIT_CHECK, EditKindOfRow(row(CV_TYPE_BOOL)));
    EXPECT_EQ(CV_EDIT_CHOICE, EditKindOfRow(row(CV_TYPE_INTEGER, "x", CV_ACCESS_READ, labels)));
    EXPECT_EQ(CV_EDIT_PLAIN, EditKindOfRow(row(CV_TYPE_INTEGER)));
    EXPECT_EQ(CV_EDIT_SPLIT, EditKindOfRow(row(CV_TYPE_TIMETICKS)));
}

TEST(RowFunctions, HiddenColumnOfAnUnnamedRowStillHoldsItsValues)
{
    plat::testing::ensureApplication();
    OidDescriptor hidden{"1.3.6.1.4.1.32473.2", "", CV_TYPE_OCTETS, CV_ACCESS_READ};
    Rows t({row(CV_TYPE_INTEGER, "Index", CV_ACCESS_INDEX), hidden, row(CV_TYPE_OCTETS, "Name", CV_ACCESS_READ)},
           {"4", "secret", "port 4"});
    plat::ListView list;
    BuildTableColumns(t.get(), &list, true);
    ASSERT_EQ(3, list.columnCount());
    EXPECT_EQ(0, list.columnWidth(1));
    EXPECT_GT(list.columnWidth(2), 0);
    AddTableRow(t.get(), &list, false);
    ASSERT_EQ(1, list.items().count());
    EXPECT_EQ("4", list.items().item(0)->caption());
    EXPECT_EQ("secret", list.items().item(0)->subItem(0));
    EXPECT_EQ("port 4", list.items().item(0)->subItem(1));
}

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        CreateSnmpSession("127.0.0.1", "public", "private");
    }
    void TearDown() override { DestroySnmpSession(); }
};

OidLabel g_states[] = {{1, "enabled", nullptr}, {2, "disabled", nullptr}, {}};
OidDescriptor g_editorRows[] = {{"1.3.6.1.4.1.32473.3.1", "Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                                {"1.3.6.1.4.1.32473.3.2", "Up", CV_TYPE_TIMETICKS, CV_ACCESS_READWRITE},
                                {"1.3.6.1.4.1.32473.3.3", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, g_states},
                                {"1.3.6.1.4.1.32473.3.4", "Flag", CV_TYPE_BOOL, CV_ACCESS_READWRITE},
                                {"1.3.6.1.4.1.32473.3.5", "Seen", CV_TYPE_BOOL, CV_ACCESS_READ},
                                {"1.3.6.1.4.1.32473.3.6", "", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                {}};

TEST_F(EditorsTest, EditsShowAndCollectByDisplayType)
{
    plat::Form form;
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->Bind(g_editorRows);
    std::vector<QWidget*> boxes;
    for (int i = 0; i < 16; ++i)
        boxes.push_back(new QCheckBox(form.client()));
    control->AttachControl(0, boxes[0], std::vector<QWidget*>(boxes.begin() + 1, boxes.end()));
    std::vector<QLineEdit*> ticks;
    for (int i = 0; i < 4; ++i)
        ticks.push_back(new QLineEdit(form.client()));
    control->AttachControl(1, ticks[0], {ticks[1], ticks[2], ticks[3]});
    auto* state = new QComboBox(form.client());
    control->AttachControl(2, state);
    auto* flag = new QComboBox(form.client());
    control->AttachControl(3, flag);
    auto* seen = new QCheckBox(form.client());
    control->AttachControl(4, seen);
    auto* unnamed = new QLineEdit(form.client());
    control->AttachControl(5, unnamed);

    *g_editorRows[0].value = "A001";
    *g_editorRows[1].value = "1days, 2:3:4";
    *g_editorRows[2].value = "disabled";
    *g_editorRows[3].value = "TRUE";
    *g_editorRows[4].value = "TRUE";
    *g_editorRows[5].value = "hidden";
    // As a read gives them: the record takes the answer, the editors show it.
    devlib::CvRecordTestAccess::Answered(control->Record(), g_editorRows, {0, 1, 2, 3, 4, 5});
    control->OnValuesReceived(g_editorRows);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 0 || i == 2 || i == 15, static_cast<QCheckBox*>(boxes[size_t(i)])->isChecked()) << i;
    EXPECT_EQ("2", ticks[1]->text().toStdString());
    ASSERT_EQ(2, state->count());
    EXPECT_EQ("disabled", state->currentText().toStdString());
    EXPECT_EQ("true", flag->currentText().toStdString()); // a combo reads the value without case
    EXPECT_FALSE(seen->isChecked());                      // a check box wants "true" exactly
    EXPECT_EQ("", unnamed->text().toStdString());         // a row without name takes no part

    // As the user changes them: a click, a key, a choice.
    static_cast<QCheckBox*>(boxes[2])->click();
    static_cast<QCheckBox*>(boxes[8])->click();
    ticks[3]->setText("59");
    emit ticks[3]->textEdited("59");
    state->setCurrentIndex(0);
    emit state->activated(0);
    *g_editorRows[2].value = "untouched";
    unnamed->setText("typed");
    control->CollectValues();
    const CvPageRecord& record = control->Record();
    EXPECT_EQ("8081", record.Field(0).value);
    EXPECT_EQ("1days, 2:3:59", record.Field(1).value);
    EXPECT_EQ("enabled", record.Field(2).value);
    EXPECT_EQ(CvOrigin::Typed, record.Field(2).origin);
    // Not changed since the read, the box keeps the field as read.
    EXPECT_EQ("TRUE", record.Field(4).value);
    EXPECT_EQ(CvOrigin::Read, record.Field(4).origin);
    EXPECT_EQ("hidden", record.Field(5).value);

    // A value without label selects nothing.
    *g_editorRows[2].value = "testing";
    devlib::CvRecordTestAccess::Answered(control->Record(), g_editorRows, {2});
    control->OnValuesReceived(g_editorRows);
    EXPECT_EQ(-1, state->currentIndex());
}

// The one door: only what the user does in the editors is an entry. What a form's code puts there
// (a box ticked, a text set, a choice made) is none, an emptied edit is refused by its rule, and
// a command takes only a value the row lists.
TEST_F(EditorsTest, OnlyTheUsersOwnChangesAreEntries)
{
    static OidDescriptor rows[] = {
        {"1.3.6.1.4.1.32473.4.1", "Enable Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, g_states},
        {"1.3.6.1.4.1.32473.4.2", "Threshold", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
        {"1.3.6.1.4.1.32473.4.3", "Interval", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
        {}};
    plat::Form form;
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->Bind(rows);
    auto* box = new QCheckBox(form.client());
    auto* threshold = new QLineEdit(form.client());
    auto* interval = new QLineEdit(form.client());
    control->AttachControl(0, box);
    control->AttachControl(1, threshold);
    control->AttachControl(2, interval);
    control->AddRowConstraint(2, 3, 1, 255, false);
    // Nothing was read: the form's code fills the editors; none of it is an entry.
    box->setChecked(true);
    threshold->setText("0");
    interval->setText("10");
    control->CollectValues();
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(control->Record().Field(r).Known()) << r;
    // The user's own: a click, a key.
    box->click();
    box->click();
    threshold->setText("400");
    emit threshold->textEdited("400");
    control->CollectValues();
    EXPECT_EQ(CvOrigin::Typed, control->Record().Field(0).origin);
    EXPECT_EQ("400", control->Record().Field(1).value);
    // An edit the user empties is refused with its rule, never sent as 0.
    interval->clear();
    emit interval->textEdited("");
    control->CollectValues();
    EXPECT_EQ(CvOrigin::Refused, control->Record().Field(2).origin);
    const CvWritePlan plan = control->Record().PlanWrite(rows, true);
    EXPECT_EQ(CVSNMP_ENTRY_REFUSED, plan.refusal);
    EXPECT_EQ("Please enter a number between 1 and 255 in field(Interval)", plan.rules);
    // A command is one of the row's labels.
    EXPECT_FALSE(control->SetCommand(0, "0"));
    EXPECT_FALSE(control->Record().Field(0).Known());
    EXPECT_TRUE(control->SetCommand(0, "enabled"));
    EXPECT_EQ(CvOrigin::Given, control->Record().Field(0).origin);
    // A value worked out from an unknown field is unknown.
    EXPECT_FALSE(control->SetComputed(2, "5", {{nullptr, 2}}));
    EXPECT_TRUE(control->SetComputed(2, "5", {{nullptr, 1}}));
}

TEST_F(EditorsTest, ListViewEditorsWaitForASelectionAndReadOnlyBoxesStayDisabled)
{
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->Attach(list, g_editorRows, CV_MODE_TABLE, 0);
    auto* flag = new QCheckBox(form.client());
    auto* seen = new QCheckBox(form.client());
    control->AttachEditor(3, flag);
    control->AttachEditor(4, seen);
    EXPECT_FALSE(flag->isEnabled());
    control->EnableEditors(true);
    EXPECT_TRUE(flag->isEnabled());
    EXPECT_FALSE(seen->isEnabled());
}

// A value nobody knows shows as no value: the one box of a state partly ticked and open, leaving
// it gives nothing and a click gives the user's value, two states from then on; the boxes of a
// port map unticked and shut, so that leaving them gives no ports. A known value opens again only
// the boxes shut for it (one the form keeps shut stays shut), and a new row's clear boxes are
// open to the user's ticks.
TEST_F(EditorsTest, AnUnknownBoxShowsNoValue)
{
    static OidDescriptor rows[] = {{"1.3.6.1.4.1.32473.5.1", "Flag", CV_TYPE_BOOL, CV_ACCESS_READWRITE},
                                   {"1.3.6.1.4.1.32473.5.2", "Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                                   {}};
    plat::Form form;
    CvRowEditors editors;
    editors.Reset(2);
    auto* flag = new QCheckBox(form.client());
    std::vector<QCheckBox*> ports{new QCheckBox(form.client()), new QCheckBox(form.client())};
    editors.Attach(&form, rows[0], 0, flag, {}, 0, false);
    editors.Attach(&form, rows[1], 1, ports[0], {ports[1]}, 0, false);
    flag->setChecked(true);
    editors.Show(rows[0], 0, {}, false, true, "Not read");
    EXPECT_EQ(Qt::PartiallyChecked, flag->checkState());
    EXPECT_TRUE(flag->isEnabled());
    std::string text;
    EXPECT_FALSE(editors.Collect(rows[0], 0, text));
    editors.Enable(rows, true);
    EXPECT_TRUE(flag->isEnabled());
    EXPECT_FALSE(editors.EntryOf(rows[0], 0));
    flag->click();
    EXPECT_EQ(Qt::Checked, flag->checkState());
    EXPECT_FALSE(flag->isTristate());
    ASSERT_TRUE(editors.EntryOf(rows[0], 0));
    EXPECT_EQ("true", editors.EntryOf(rows[0], 0)->Value());
    editors.Show(rows[0], 0, "true");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_TRUE(flag->isEnabled());

    ports[1]->setEnabled(false);
    editors.Show(rows[1], 1, {}, false, true);
    for (QCheckBox* box : ports) {
        EXPECT_EQ(Qt::Unchecked, box->checkState());
        EXPECT_FALSE(box->isEnabled());
    }
    editors.Show(rows[1], 1, "C0");
    EXPECT_TRUE(ports[0]->isChecked());
    EXPECT_TRUE(ports[0]->isEnabled());
    EXPECT_FALSE(ports[1]->isEnabled());

    editors.Show(rows[0], 0, {}, false, true);
    editors.ShowClear(0);
    EXPECT_EQ(Qt::Unchecked, flag->checkState());
    EXPECT_TRUE(flag->isEnabled());
    ASSERT_TRUE(editors.Collect(rows[0], 0, text));
    EXPECT_EQ("false", text);
    EXPECT_FALSE(editors.Entered(0));
    flag->click();
    EXPECT_TRUE(editors.Changed(0));
}

// A value none of a choice's options holds shows as it is, never as an option: a box with no choice
// whose empty text is the value (also after it showed an unknown value, where Qt would make the
// first option current), the one box of a state neither ticked nor not. Left so, they give
// nothing back; the user's own choice gives it.
TEST_F(EditorsTest, AValueNoOptionHoldsShowsAsItIs)
{
    static OidLabel ports[] = {{3, "Slot1 Port3", nullptr}, {4, "Slot1 Port4", nullptr}, {}};
    static OidLabel states[] = {{2, "disable", nullptr}, {3, "enable", nullptr}, {}};
    static OidDescriptor rows[] = {{"1.3.6.1.4.1.32473.6.1", "Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, ports},
                                   {"1.3.6.1.4.1.32473.6.2", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, states},
                                   {}};
    plat::Form form;
    CvRowEditors editors;
    editors.Reset(2);
    auto* port = new QComboBox(form.client());
    auto* state = new QCheckBox(form.client());
    editors.Attach(&form, rows[0], 0, port, {}, 0, false);
    editors.Attach(&form, rows[1], 1, state, {}, 0, false);
    std::string text;
    for (bool refill : {true, false}) {
        editors.Show(rows[0], 0, {}, refill, true, "The agent answered OCTET STRING");
        EXPECT_EQ(-1, port->currentIndex());
        editors.Show(rows[0], 0, "1", refill);
        EXPECT_EQ(-1, port->currentIndex()) << port->currentText().toStdString();
        EXPECT_EQ("1", port->placeholderText().toStdString());
        EXPECT_FALSE(editors.Collect(rows[0], 0, text));
        EXPECT_FALSE(editors.EntryOf(rows[0], 0, true));
        editors.Show(rows[0], 0, "Slot1 Port4", refill);
        EXPECT_EQ(1, port->currentIndex());
        EXPECT_EQ("", port->placeholderText().toStdString());
    }
    editors.Show(rows[0], 0, "1");
    plat::testing::choose(port, 0);
    ASSERT_TRUE(editors.EntryOf(rows[0], 0));
    EXPECT_EQ("Slot1 Port3", editors.EntryOf(rows[0], 0)->Value());

    editors.Show(rows[1], 1, "7");
    EXPECT_EQ(Qt::PartiallyChecked, state->checkState());
    EXPECT_FALSE(editors.Collect(rows[1], 1, text));
    state->click();
    ASSERT_TRUE(editors.EntryOf(rows[1], 1));
    EXPECT_EQ("enable", editors.EntryOf(rows[1], 1)->Value());
    editors.Show(rows[1], 1, "disable");
    EXPECT_EQ(Qt::Unchecked, state->checkState());
    EXPECT_FALSE(state->isTristate());
}

// An edit destroyed while it holds the focus (a page of a form freed while the window stays up)
// loses the focus from QWidget's destructor: its rule checks nothing of an edit that is no more.
TEST(InputRules, AnEditDestroyedWithTheFocusIsNotChecked)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* page = new QWidget(form.client());
    page->setGeometry(0, 0, 200, 40);
    auto* edit = new QLineEdit(page);
    edit->setGeometry(4, 4, 100, 24);
    CvEditConstraint rules(&form, false);
    rules.AddSignedRange(edit, 1, 255, 3);
    form.show();
    form.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return edit->hasFocus(); }));
    plat::testing::typeText(edit, "700");
    delete page;
}

TEST(InputRules, TypingFiltersAndLeaveChecks)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* octet = new QLineEdit(form.client());
    auto* text = new QLineEdit(form.client());
    auto* name = new QLineEdit(form.client());
    auto* days = new QLineEdit(form.client());
    auto* hours = new QLineEdit(form.client());
    auto* minutes = new QLineEdit(form.client());
    auto* seconds = new QLineEdit(form.client());
    auto* oid = new QLineEdit(form.client());
    int ownChanges = 0;
    plat::events(name).OnChange = [&](QObject*) { ++ownChanges; };
    CvEditConstraint rules(&form, false);
    rules.AddIpOctet(octet);
    rules.AddMaxLength(text, 4, false);
    rules.AddMaxLength(name, 16, false);
    rules.AddMaxLength(name, 16, false); // a second rule keeps the edit's own handler
    rules.AddTimeTicks(days, hours, minutes, seconds);
    rules.AddOidText(oid, 20);

    int beeps = CvEditConstraint::BeepCount();
    plat::testing::typeText(octet, "19.");
    EXPECT_EQ("19", octet->text().toStdString());
    EXPECT_EQ(0, CvEditConstraint::BeepCount() - beeps); // the dot moves on without a beep
    plat::testing::typeText(octet, ".");
    EXPECT_EQ("", octet->text().toStdString());
    EXPECT_EQ(1, CvEditConstraint::BeepCount() - beeps);
    plat::testing::typeText(text, "abcde");
    EXPECT_EQ("abcd", text->text().toStdString());
    // Typed key by key, the cut keeps the user's change a change.
    text->clear();
    for (char c : std::string("abcde")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(text, &press);
    }
    EXPECT_EQ("abcd", text->text().toStdString());
    EXPECT_TRUE(text->isModified());
    plat::testing::typeText(oid, ".1..3.a6");
    EXPECT_EQ("1.3.6", oid->text().toStdString());
    plat::testing::typeText(name, "x");
    EXPECT_EQ(1, ownChanges);

    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk).answerMessage(plat::mrOk).answerMessage(plat::mrOk);
    plat::testing::typeText(octet, "256");
    plat::testing::leave(octet);
    plat::testing::typeText(days, "4294967296");
    plat::testing::leave(days);
    plat::testing::typeText(name, "");
    plat::testing::leave(name); // an empty edit is not checked
    // Without remembering, only Accept records a text to go back to.
    plat::testing::typeText(hours, "12");
    rules.Accept(hours);
    plat::testing::typeText(hours, "24");
    plat::testing::leave(hours);
    ASSERT_EQ(3u, responder.messages().size());
    EXPECT_EQ("Please enter a number between 0 and 255.", responder.messages()[0].text);
    EXPECT_EQ("Please enter a number between 0 and 4294967295.", responder.messages()[1].text);
    EXPECT_EQ("Please enter a number between 0 and 23.", responder.messages()[2].text);
    EXPECT_EQ("", octet->text().toStdString());
    EXPECT_EQ("12", hours->text().toStdString());
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST(InputRules, LengthMessagesAndTheVetoOfTheEditsOwnHandler)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* name = new QLineEdit(form.client());
    auto* mac = new QLineEdit(form.client());
    auto* vetoed = new QLineEdit(form.client());
    plat::events(vetoed).OnExit = [vetoed](QObject*) { plat::setTag(vetoed, -1); };
    CvEditConstraint rules(&form, true);
    rules.AddMaxLength(name, 16, false);
    rules.AddMacAddress(mac);
    rules.AddMaxLength(vetoed, 8, false);
    rules.AddMaxLength(name, 16, false);

    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk).answerMessage(plat::mrOk);
    // Typing keeps a text within 16; a longer one set while the rule filters is cut, so the
    // maximum-length check is reached only through a rule made shorter later.
    plat::testing::typeText(name, "0123456789abcdef");
    rules.AddMaxLength(name, 15, false);
    plat::testing::leave(name);
    plat::testing::typeText(mac, "00112233445");
    plat::testing::leave(mac);
    plat::testing::typeText(vetoed, "kept");
    plat::testing::leave(vetoed);
    ASSERT_EQ(2u, responder.messages().size());
    EXPECT_EQ("Please enter a string whose length is less than 16.", responder.messages()[0].text);
    EXPECT_EQ("Please enter a string whose length is 12.", responder.messages()[1].text);
    EXPECT_EQ("", vetoed->text().toStdString()); // the edit's own handler vetoed: back to the last accepted text
}

// The rules limit what the user types: a value the program shows (one read from the device) keeps
// every character and passes the checks when the user leaves it; typed into, it may get shorter,
// not longer.
TEST(InputRules, AValueTheProgramShowsIsNeitherCutNorChecked)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* community = new QLineEdit(form.client());
    auto* timer = new QLineEdit(form.client());
    CvEditConstraint rules(&form, true);
    rules.AddMaxLength(community, 20, false);
    rules.AddSignedRange(timer, 30, 9999, 4);
    plat::testing::ScriptedResponder responder;
    const std::string read = "monitoring-community-2024-long";
    community->setText(QString::fromStdString(read));
    timer->setText("12000");
    for (QLineEdit* e : {community, timer})
        plat::testing::leave(e);
    EXPECT_EQ(read, community->text().toStdString());
    EXPECT_EQ("12000", timer->text().toStdString());
    EXPECT_TRUE(responder.messages().empty());

    const int beeps = CvEditConstraint::BeepCount();
    community->setCursorPosition(int(read.size()));
    community->insert("X");
    EXPECT_EQ(read, community->text().toStdString());
    EXPECT_EQ(1, CvEditConstraint::BeepCount() - beeps);
    community->backspace();
    EXPECT_EQ(read.substr(0, read.size() - 1), community->text().toStdString());
    // Typed anew, the rule holds as always.
    plat::testing::typeText(community, "");
    plat::testing::typeText(community, read);
    EXPECT_EQ(read.substr(0, 20), community->text().toStdString());
    responder.answerMessage(plat::mrOk);
    plat::testing::typeText(timer, "");
    plat::testing::typeText(timer, "99999");
    EXPECT_EQ("9999", timer->text().toStdString());
    plat::testing::typeText(timer, "12");
    plat::testing::leave(timer);
    ASSERT_EQ(1u, responder.messages().size());
    EXPECT_EQ("Please enter a number between 30 and 9999.", responder.messages()[0].text);
    EXPECT_EQ("12000", timer->text().toStdString()); // the last accepted text, as it was read
}

// A value read longer than its rule is shortened key by key where it stands: each key leaves the
// focus in the edit and brings no box, and leaving it still longer than the rule, but shorter than
// it was read, is no error.
TEST(InputRules, AValueReadLongerThanItsRuleIsShortenedKeyByKeyInPlace)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* community = new QLineEdit(form.client());
    auto* next = new QLineEdit(form.client());
    next->move(0, 40);
    CvEditConstraint rules(&form, true);
    rules.AddMaxLength(community, 20, false);
    plat::testing::ScriptedResponder responder;
    form.show();
    form.activateWindow();
    const std::string read = "monitoring-community-2024-long";
    community->setText(QString::fromStdString(read));
    rules.AcceptAll();
    community->setFocus();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return community->hasFocus(); })) << "the focus in the edit";
    for (int key = 1; key <= 5; ++key) {
        community->end(false);
        community->backspace();
        plat::testing::processEvents(10);
        EXPECT_TRUE(community->hasFocus()) << key;
    }
    plat::testing::leave(community);
    EXPECT_EQ(read.substr(0, read.size() - 5), community->text().toStdString());
    EXPECT_TRUE(responder.messages().empty());
}

} // namespace

namespace {

// An exact length that is none (the form has no length to give, as a WEP key without a key type)
// takes no typed character and asks for no length, whatever the edit showed before (a value set
// while the rule was not listening).
TEST(InputRules, AnExactLengthOfNoneTakesNoKeyAndAsksForNone)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* key = new QLineEdit(form.client());
    CvEditConstraint rules(&form, true);
    rules.AddExactLength(key, -2, true);
    plat::testing::ScriptedResponder responder;
    key->setText("0102030405");
    {
        const QSignalBlocker quiet(key);
        key->setText("");
    }
    plat::testing::typeInto(key, "0123456789");
    EXPECT_EQ("", key->text().toStdString());
    EXPECT_TRUE(responder.messages().empty());
}

// A form's controls share its record, found by its type: another child that carries the name the
// record's holder once had is not taken for it.
TEST(FormRecordTest, TheFormsRecordIsFoundByItsType)
{
    plat::testing::ensureApplication();
    QWidget form;
    auto* other = new QObject(&form);
    other->setObjectName("CvFormRecord");
    CvFormRecord* record = FormRecordOf(&form);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(record, FormRecordOf(&form));
    record->BeginClick();
    EXPECT_NE(0u, record->Click());
    record->EndClick();
    EXPECT_EQ(0u, FormRecordOf(&form)->Click());
    EXPECT_EQ(nullptr, FormRecordOf(nullptr));
}

} // namespace
