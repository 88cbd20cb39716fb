// The access point window and its advanced settings against the simulated access point, each page
// as the form's record holds it (modules/common/tests/FormRecordCases.h): no wrong-typed field is
// written and each is named, and a group whose read failed writes nothing and says so. Apply
// writes the groups whose records hold a typed field, and no others.
#include "ApTestSupport.h"

#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordCases.h>
#include <modules/skylane/ui/AdvancedForm.h>
#include <plat/testing/UserInput.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace skylane;
using namespace aptest;

namespace {

// The address the simulated access point answers at (and at 127.0.0.3 after its address is
// changed there and a System Reset applies it).
const std::string kApAddress = "127.0.0.2";

class SkylaneRecordTest : public ::testing::Test {
protected:
    // The data of the simulated access point.
    virtual std::string Model() const { return "simap"; }
    void SetUp() override
    {
        startProgram();
        orvtest::SimSwitchOptions options;
        options.listen = "udp:" + kApAddress + ":161,udp:127.0.0.3:161";
        options.restartSeconds = 1;
        agent_ = std::make_unique<orvtest::SimSwitch>(Model(), options);
        // Apply ends with a System Reset: the access point is back before it is read again.
        modules::testing::AfterWrite() = [this] { agent_->waitAwake(); };
        // A form's run of the random-use test begins with the access point of the data file and
        // the program as it started: it talks to the access point with the address and
        // communities of its start, whatever an earlier run wrote and the program followed.
        modules::testing::FreshStart() = [started = SnmpData] {
            SnmpData = started;
            devlib::SetSessionAgent(started.agentAddress);
            devlib::SetSessionCommunities(started.readCommunity, started.writeCommunity);
        };
        form_ = new TMainForm(program_.path(), program_.ini());
        ProgressWatch watch(form_);
        form_->show();
        EXPECT_TRUE(pumpUntil([&] { return watch.done; }));
    }
    void TearDown() override
    {
        modules::testing::AfterWrite() = nullptr;
        modules::testing::FreshStart() = nullptr;
        delete form_;
        devlib::DestroySnmpSession();
    }

    // Apply ends with a System Reset, sent without waiting: true once it went out after log line
    // `from` and the access point is back.
    bool resetDone(size_t from) const
    {
        return plat::testing::processEventsUntil(
                   [&] {
                       const std::vector<std::string> sets = modules::testing::SetOids(*agent_, from);
                       return std::find(sets.begin(), sets.end(), kAp + "1.1.2.0") != sets.end();
                   },
                   std::chrono::seconds(30)) &&
               agent_->waitAwake();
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

// A change of one group of the main window, as a user makes it, with an object its Set carries
// and what makes its read fail (none: the group is never read).
struct GroupChange {
    const char* name;
    bool TMainForm::TypedGroups::*group;
    std::function<void(TMainForm&)> change;
    const char* oid;
    const char* failRead;
};

// Picks the item after the one shown, as a user does.
void chooseAnother(QComboBox* box)
{
    plat::testing::choose(box, (box->currentIndex() + 1) % box->count());
}

std::vector<GroupChange> groupChanges()
{
    static int serial = 0;
    return {
        {"Trap Enable", &TMainForm::TypedGroups::trap, [](TMainForm& f) { chooseAnother(f.CB_TrapEnable); }, "1.1.3.0",
         "1.1.3"},
        {"User Password", &TMainForm::TypedGroups::readCommunity,
         [](TMainForm& f) {
             keyIn(f.ED_ReadCommStr, "public");
             keyIn(f.ED_ConfirmReadCommStr, "public");
         },
         "1.9.1.0", nullptr},
        // A name the access point does not hold (it holds "AP-1"): typing back what was read is no
        // change.
        {"Wireless Group", &TMainForm::TypedGroups::wireless,
         [](TMainForm& f) { keyIn(f.ED_APName, "Hall-" + std::to_string(++serial)); }, "2.1.10.0", "2.1.1"},
        // The transmit rate has no row of its own: two rows the form fills from it.
        {"Wireless Group", &TMainForm::TypedGroups::wireless, [](TMainForm& f) { chooseAnother(f.CB_TransmitRate); },
         "2.1.8.0", nullptr},
        {"Privacy Group", &TMainForm::TypedGroups::privacy, [](TMainForm& f) { chooseAnother(f.CB_AuthType); },
         "2.1.7.0", "2.2"},
        {"IP Config", &TMainForm::TypedGroups::ipConfig, [](TMainForm& f) { chooseAnother(f.CB_PrimaryPort); },
         "1.2.6.0", "1.2.6"},
    };
}

// Apply writes exactly the groups whose records hold a typed field: one group changed writes that
// group alone, and once written it is typed no more; a Refresh gives the records the access point's
// values again, so nothing is written; a change still shown after its group's read failed keeps the
// group typed, and Apply refuses it by name with nothing sent.
TEST_F(SkylaneRecordTest, ApplyWritesExactlyTheGroupsTheirRecordsSayWereTyped)
{
    plat::testing::ScriptedResponder responder;
    const std::vector<GroupChange> changes = groupChanges();
    auto sent = [&](size_t from, const char* oid) {
        const std::vector<std::string> sets = modules::testing::SetOids(*agent_, from);
        return std::find(sets.begin(), sets.end(), kAp + oid) != sets.end();
    };
    auto typedGroups = [&](const TMainForm::TypedGroups& t) {
        std::string names;
        for (const GroupChange& c : changes)
            if (t.*c.group && names.find(c.name) == std::string::npos)
                names += std::string(c.name) + ";";
        return names;
    };
    ASSERT_EQ("", typedGroups(form_->Typed()));
    for (const GroupChange& c : changes) {
        SCOPED_TRACE(c.oid);
        c.change(*form_);
        EXPECT_EQ(std::string(c.name) + ";", typedGroups(form_->Typed()));
        const size_t from = agent_->log().size();
        EXPECT_TRUE(form_->ApplyChanges()) << form_->StatusBar->panel(1)->text();
        ASSERT_TRUE(resetDone(from));
        for (const GroupChange& o : changes)
            EXPECT_EQ(o.group == c.group, sent(from, o.oid)) << o.oid;
        EXPECT_FALSE(form_->IsModified()) << typedGroups(form_->Typed());
    }

    // Every group changed, then read again: none is typed, none is written.
    for (const GroupChange& c : changes)
        c.change(*form_);
    EXPECT_TRUE(form_->IsModified());
    form_->BT_Refresh->click();
    EXPECT_EQ("", typedGroups(form_->Typed()));
    EXPECT_FALSE(form_->IsModified());
    size_t from = agent_->log().size();
    EXPECT_TRUE(form_->ApplyChanges());
    ASSERT_TRUE(resetDone(from));
    for (const GroupChange& c : changes)
        EXPECT_FALSE(sent(from, c.oid)) << c.oid;

    // One group changed, then its read fails: the editors still show the change, so the group is
    // still typed (and no other is); Apply refuses it by name and sends nothing at all. The next
    // read, whole, leaves it untyped again.
    for (const GroupChange& c : changes) {
        if (!c.failRead)
            continue;
        SCOPED_TRACE(c.oid);
        c.change(*form_);
        ASSERT_EQ("ok", agent_->control("error " + kAp + c.failRead + " 5"));
        form_->BT_Refresh->click();
        ASSERT_EQ("ok", agent_->control("error off"));
        EXPECT_EQ(std::string(c.name) + ";", typedGroups(form_->Typed()));
        from = agent_->log().size();
        EXPECT_FALSE(form_->ApplyChanges());
        EXPECT_TRUE(modules::testing::SetOids(*agent_, from).empty());
        const std::string status = form_->StatusBar->panel(1)->text();
        EXPECT_EQ(0u, status.rfind(std::string("Set:") + devlib::kReadFailedText, 0)) << status;
        EXPECT_NE(std::string::npos, status.find(std::string("Request:") + c.name)) << status;
    }
    form_->BT_Refresh->click();
    EXPECT_EQ("", typedGroups(form_->Typed()));
}

// A group written without a field it could not read names that field by its label, and the
// System Reset that ends Apply says its Ok beside that line rather than in its place.
TEST_F(SkylaneRecordTest, ApplyNamesTheFieldsItWithheldBesideTheResetsOk)
{
    plat::testing::ScriptedResponder responder;
    ASSERT_EQ("ok", agent_->control("set " + kAp + "2.1.1.0 4 bad")); // Channel ID as a string
    form_->BT_Refresh->click();
    ASSERT_EQ("ok", agent_->control("error off"));
    ASSERT_FALSE(form_->IsModified());
    keyIn(form_->ED_APName, "Hall-7");
    const size_t from = agent_->log().size();
    EXPECT_TRUE(form_->ApplyChanges());
    ASSERT_TRUE(resetDone(from));
    plat::testing::processEvents();
    const std::vector<std::string> sets = modules::testing::SetOids(*agent_, from);
    EXPECT_NE(sets.end(), std::find(sets.begin(), sets.end(), kAp + "2.1.10.0"));
    EXPECT_EQ(sets.end(), std::find(sets.begin(), sets.end(), kAp + "2.1.1.0"));
    const std::string status = form_->StatusBar->panel(1)->text();
    EXPECT_EQ(0u, status.rfind("Set:Not written, no value was read whole or entered in field(Channel)!.Request:"
                               "Wireless Group.",
                               0))
        << status;
    EXPECT_NE(std::string::npos, status.find("Set:Ok!.Request:System Reset.")) << status;
}

// The write community goes with the Manufacture Password the form never fills: an empty string,
// whatever the access point answered for it (a value or a wrong type), and the status names no
// field of it.
TEST_F(SkylaneRecordTest, WriteCommunityCarriesTheEmptyManufacturePassword)
{
    plat::testing::ScriptedResponder responder;
    const std::pair<const char*, const char*> answers[] = {{"4", "factory"}, {"2", "7"}};
    int serial = 0;
    for (const auto& [tag, value] : answers) {
        SCOPED_TRACE(tag);
        ASSERT_EQ("ok", agent_->control("set " + kAp + "1.9.3.0 " + tag + " " + value));
        form_->BT_Refresh->click();
        // The object takes a string again, as the Set carries one.
        ASSERT_EQ("ok", agent_->control("set " + kAp + "1.9.3.0 4 factory"));
        const std::string community = "private" + std::to_string(++serial);
        keyIn(form_->ED_WriteCommStr, community);
        keyIn(form_->ED_ConfirmWriteCommStr, community);
        const size_t from = agent_->log().size();
        EXPECT_TRUE(form_->ApplyChanges()) << form_->StatusBar->panel(1)->text();
        ASSERT_TRUE(resetDone(from));
        const std::vector<Pdu> log = parseLog(agent_->log());
        const Pdu* written = nullptr;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].type == "set" && !log[i].varbinds.empty() && log[i].varbinds.front().oid == "1.9.2.0")
                written = &log[i];
        ASSERT_NE(nullptr, written);
        ASSERT_EQ(2u, written->varbinds.size());
        EXPECT_EQ(community, written->varbinds[0].value);
        EXPECT_EQ("1.9.3.0", written->varbinds[1].oid);
        EXPECT_EQ(4, written->varbinds[1].type);
        EXPECT_EQ("", written->varbinds[1].hex);
        const std::string status = form_->StatusBar->panel(1)->text();
        EXPECT_EQ(std::string::npos, status.find("Manufacture")) << status;
    }
}

TEST_F(SkylaneRecordTest, TheAdvancedSettingsWriteWhatTheirRecordHolds)
{
    const modules::testing::AgentData data("simap");
    TAdvancedForm advanced(*form_);
    advanced.show();
    modules::testing::CheckFormRecord(&advanced, *agent_, data);
}

// A caption as the user reads it: without its shortcut mark, blanks at its ends and its colon.
std::string asRead(QString text)
{
    text = text.remove('&').simplified();
    while (text.endsWith(':'))
        text = text.chopped(1).trimmed();
    return text.toStdString();
}

// The caption a user reads for an editor: a box's own text, or the label that names it.
std::string captionOf(QWidget* editor)
{
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(editor))
        text = button->text();
    for (auto* label : editor->window()->findChildren<QLabel*>())
        if (label->buddy() == editor)
            text = label->text();
    return asRead(text);
}

// The captions a window shows: its labels, the texts of its buttons and boxes, its group boxes'
// titles and its tabs.
std::set<std::string> shownCaptions(QWidget* window)
{
    std::set<std::string> shown;
    auto own = [window](QWidget* w) { return w->window() == window; };
    for (auto* l : window->findChildren<QLabel*>())
        if (own(l))
            shown.insert(asRead(l->text()));
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (own(b))
            shown.insert(asRead(b->text()));
    for (auto* g : window->findChildren<QGroupBox*>())
        if (own(g))
            shown.insert(asRead(g->title()));
    for (auto* t : window->findChildren<QTabWidget*>())
        for (int i = 0; own(t) && i < t->count(); ++i)
            shown.insert(asRead(t->tabText(i)));
    return shown;
}

// Every field the access point's windows show in an editor is named in their status lines by a
// caption the window shows: a name it does not show tells the user nothing.
TEST_F(SkylaneRecordTest, EveryFieldIsNamedAsItsWindowShowsIt)
{
    TAdvancedForm advanced(*form_);
    advanced.show();
    for (QWidget* window : {static_cast<QWidget*>(form_), static_cast<QWidget*>(&advanced)}) {
        const std::set<std::string> shown = shownCaptions(window);
        int fields = 0;
        for (auto* c : modules::testing::ControlsUnder<devlib::CvSnmpSVIOIDsEditsControl>(window)) {
            if (c->window() != window)
                continue;
            const devlib::OidDescriptor* table = c->Table();
            for (int r = 0; table && table[r].oid && r < c->RowControls().Rows(); ++r) {
                if (c->RowControls().Editors(r).empty())
                    continue;
                ++fields;
                EXPECT_EQ(1u, shown.count(devlib::StatusRowName(table, r)))
                    << window->objectName().toStdString() << ": " << devlib::StatusRowName(table, r);
            }
        }
        EXPECT_LT(0, fields) << window->objectName().toStdString();
    }
}

// OK writes the advanced settings the user changed without one the access point answered in a type
// its box does not take, and names that one as the window shows it, beside its box or on it.
TEST_F(SkylaneRecordTest, AdvancedOkNamesAFieldItLeftOutByItsCaption)
{
    plat::testing::ScriptedResponder responder;
    const modules::testing::AgentData data("simap");
    TAdvancedForm advanced(*form_);
    advanced.show();
    modules::testing::Settle(&advanced);
    const std::vector<modules::testing::FormPage> pages = modules::testing::WritingPages(&advanced);
    ASSERT_EQ(1u, pages.size());
    const modules::testing::FormPage& p = pages.front();
    int serial = 0;
    for (int r : modules::testing::WritableRows(p.control->Table())) {
        const std::vector<QWidget*> editors = modules::testing::RowEditorsOf(p, r);
        ASSERT_FALSE(editors.empty()) << r;
        const std::string caption = captionOf(editors.front());
        SCOPED_TRACE(caption);
        ASSERT_FALSE(caption.empty());
        const std::string oid = modules::testing::ObjectOf(p, r);
        ASSERT_EQ("ok",
                  agent_->control("set " + oid + " " + modules::testing::WrongValueFor(p.control->Table()[r].type)));
        modules::testing::ReadAgain(p);
        // A threshold the user changes, the other one when this one is left out.
        QLineEdit* changed = editors.front() == advanced.ED_RTS ? advanced.ED_Fragmentation : advanced.ED_RTS;
        keyIn(changed, std::to_string(2000 + ++serial));
        const size_t shown = responder.messageTexts().size();
        const size_t from = agent_->log().size();
        modules::testing::Press(p);
        const std::vector<std::string> sets = modules::testing::SetOids(*agent_, from);
        EXPECT_EQ(sets.end(), std::find(sets.begin(), sets.end(), oid));
        std::string said;
        for (size_t i = shown; i < responder.messageTexts().size(); ++i)
            said += responder.messageTexts()[i] + "\n";
        EXPECT_NE(std::string::npos, said.find("in field(" + caption + ")!")) << said;
        data.Restore(*agent_, oid);
        modules::testing::ReadAgain(p);
    }
}

} // namespace

namespace {

// What the windows' buttons give of themselves: the judge's own table, beside what the access
// point answered and what the test's user entered.
const std::string kEssId = "1.3.6.1.4.1.410.1.2.1.3";

// The length in bytes of an ESS ID read or entered.
bool EssIdLength(const modules::testing::ReceivedSet& v, const modules::testing::ClickFacts& facts)
{
    std::set<std::string> texts = facts.entered(kEssId);
    const std::set<std::string> scalar = facts.entered(kEssId + ".0");
    texts.insert(scalar.begin(), scalar.end());
    if (const auto a = facts.answered(kEssId + ".0", v.at))
        texts.insert(a->value);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return std::to_string(t.size()) == v.value; });
}

// The access point's list of authorized addresses, read and written a 12-byte record at a time.
const std::string kMacTable = "1.3.6.1.4.1.410.1.2.6.2";

// Get from device asks for entry i: 02 00 00 00, the index (least significant byte first), six zeros.
bool MacRequest(const modules::testing::ReceivedSet& v, const modules::testing::ClickFacts&)
{
    return v.hex.size() == 24 && v.hex.rfind("02000000", 0) == 0 && v.hex.substr(12) == "000000000000";
}

// Download writes entry i of n of the list: 01 00, n and i (most significant byte first), and an
// address the access point listed in its answers to Get from device.
bool MacEntry(const modules::testing::ReceivedSet& v, const modules::testing::ClickFacts& facts)
{
    if (v.hex.size() != 24 || v.hex.rfind("0100", 0) != 0 || !facts.answeredIn)
        return false;
    const unsigned long n = std::strtoul(v.hex.substr(4, 4).c_str(), nullptr, 16);
    const unsigned long i = std::strtoul(v.hex.substr(8, 4).c_str(), nullptr, 16);
    if (i < 1 || i > n)
        return false;
    const std::vector<modules::testing::LoggedValue> answers = facts.answeredIn(kMacTable, v.at);
    return std::any_of(answers.begin(), answers.end(), [&](const modules::testing::LoggedValue& a) {
        return a.hex.size() == 24 && a.hex.rfind("02", 0) == 0 && a.hex.substr(12) == v.hex.substr(12);
    });
}

const modules::testing::ButtonGives kGives = {
    // Every Apply ends with a System Reset of the access point.
    {"MainForm", "Apply", "1.3.6.1.4.1.410.1.1.1.2", 2, {"1"}},
    // The write community's Set carries the Manufacture Password, always empty.
    {"MainForm", "Apply", "1.3.6.1.4.1.410.1.1.9.3", 4, {""}},
    {"MainForm", "Apply", "1.3.6.1.4.1.410.1.2.1.2", 2, {}, EssIdLength},
    {"AdvancedForm", "Get from device", kMacTable, 4, {}, MacRequest},
    {"AdvancedForm", "Download", kMacTable, 4, {}, MacEntry},
};

// The states of the access point the walk readies: as the data file has it, and an access point
// client, whose Site Survey and Link Quality come on.
std::vector<modules::testing::WalkState> OperationalModes(const orvtest::SimSwitch& agent,
                                                          const modules::testing::AgentData& data, TMainForm* form)
{
    // The window is read again only when the state changes: a form opened in the state it was
    // found in is opened as the user opens it.
    const std::string mode = kAp + "1.4.1.0";
    auto shown = std::make_shared<int>(0);
    auto readAgain = [form, shown](int state) {
        if (*shown == state)
            return;
        *shown = state;
        form->BT_Refresh->click();
        modules::testing::Settle(form);
    };
    return {{"",
             [&agent, &data, mode, readAgain] {
                 data.Restore(agent, mode);
                 readAgain(0);
             }},
            {"AP client", [&agent, mode, readAgain] {
                 agent.control("set " + mode + " 2 3");
                 readAgain(1);
             }}};
}

// Random use of the main window and every window its menus and buttons open, against the
// simulated access point answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
TEST_F(SkylaneRecordTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    const modules::testing::AgentData data(Model(), kApAddress);
    modules::testing::Walk walk = modules::testing::WalkForms(form_, OperationalModes(*agent_, data, form_));
    modules::testing::RunFormProperty(walk, *agent_, data, kGives, {modules::testing::kSuiteSeeds.front()});
}

// A seed's run begins with the program as it starts, whatever the run before left (an Advanced
// form that wrote, so that Apply stayed on until the window caught up with the read that cleared
// it): its Sets are those it sends alone. The station list's read (a Set the access point answers
// with its records) comes by a timer while the statistics page shows, and is left out.
TEST_F(SkylaneRecordTest, ASeedRunsAsItDoesAlone)
{
    const modules::testing::AgentData data(Model(), kApAddress);
    modules::testing::Walk walk = modules::testing::WalkForms(form_, OperationalModes(*agent_, data, form_));
    auto setsOf = [&](uint64_t seed) {
        const size_t from = agent_->pdus().size();
        for (modules::testing::FoundForm& f : walk.forms) {
            modules::testing::FormProperty property(*agent_, data, kGives, seed);
            property.Run(f, 20);
        }
        std::vector<std::string> sets;
        std::set<long> requests;
        const std::vector<orvtest::AgentPdu> pdus = agent_->pdus();
        for (size_t i = from; i < pdus.size(); ++i)
            if (pdus[i].type == "set" && requests.insert(pdus[i].reqid).second)
                for (const orvtest::AgentVarbind& v : pdus[i].varbinds)
                    if (v.oid != kAp + "2.5.2.0")
                        sets.push_back(v.oid + " = " + v.value);
        return sets;
    };
    const std::vector<std::string> alone = setsOf(2);
    EXPECT_FALSE(alone.empty());
    setsOf(1);
    EXPECT_EQ(alone, setsOf(2));
}

// The same on another access point: other names, rates, keys, counts, stations and domain.
class SkylaneOtherApTest : public SkylaneRecordTest {
protected:
    std::string Model() const override { return "simap2"; }
};

TEST_F(SkylaneOtherApTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    const modules::testing::AgentData data(Model(), kApAddress);
    modules::testing::Walk walk = modules::testing::WalkForms(form_, OperationalModes(*agent_, data, form_));
    modules::testing::RunFormProperty(walk, *agent_, data, kGives, {modules::testing::kSuiteSeeds.front()});
}

// The judge finds a made-up value in a field the window has none of: the Manufacture Password
// the write community's Set carries.
TEST_F(SkylaneRecordTest, PlantedValueIsCaught)
{
    const modules::testing::AgentData data("simap", kApAddress);
    const std::vector<modules::testing::FoundForm> forms = modules::testing::WalkForms(form_).forms;
    const modules::testing::Plant plant{
        "^main window$", std::make_shared<modules::testing::ForcedValue>("1.3.6.1.4.1.410.1.1.9.3", "made-up"), ""};
    EXPECT_LT(0, modules::testing::CaughtPlant(forms, *agent_, data, kGives, plant, {1, 2, 3}));
}

TEST(SkylaneButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

// The ESS ID's length goes with an ESS ID read or entered, never one of its own.
TEST(SkylaneButtonGivesTest, EssIdLengthIsWorkedOut)
{
    struct Case {
        std::string entered, answered, length;
        bool given;
    } cases[] = {
        {"office", "", "6", true},  {"", "lab-2", "5", true}, {"office", "lab-2", "5", true},
        {"office", "", "7", false}, {"", "", "0", false},     {"", "lab-2", "33", false},
    };
    for (const Case& c : cases) {
        modules::testing::ReceivedSet v;
        v.oid = "1.3.6.1.4.1.410.1.2.1.2.0";
        v.type = 2;
        v.value = c.length;
        v.at = 10;
        const modules::testing::ClickFacts facts{
            [&](const std::string& oid, size_t at) {
                return oid == kEssId + ".0" && at == 10 && !c.answered.empty()
                           ? std::optional<modules::testing::LoggedValue>({oid, 4, c.answered, ""})
                           : std::nullopt;
            },
            [&](const std::string& column) {
                return column == kEssId && !c.entered.empty() ? std::set<std::string>{c.entered}
                                                              : std::set<std::string>{};
            }};
        EXPECT_EQ(c.given, modules::testing::GivenBy(kGives, "MainForm", "Apply", {v}, 0, facts,
                                                     [](const auto&) { return false; }) != nullptr)
            << c.entered << " / " << c.answered << " -> " << c.length;
    }
}

} // namespace
