#pragma once
// What every page of a form writes, seen at the simulated switch, generated from the form's own
// record: each control of an open form whose table has a writable row is a page, written with the
// button beside it, and the Sets the agent receives are counted.
//  (a) Another page: a table page with no line chosen, while another page of the form has one,
//      writes no row of that page, and (a list that gives the row) nothing at all.
//  (b) Wrong type: a field the agent answers in a type its display does not take is never sent,
//      and is named to the user.
//  (c) Read failed: a page whose read failed writes nothing until a read succeeds, typed into or
//      not, and names itself.
//  (d) Typed entry: a page that takes an entry typed into its own editors writes it after a line
//      was chosen and let go, or the list was read again.
#include "ListFormCases.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvStatus.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Text.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace modules::testing {

// A shape the device of a data file may take beside it (a trap receiver whose community reads
// "0", a table full to a form's limit): simulated switch controls given after each reset.
struct DeviceShape {
    std::string name;
    std::vector<std::string> controls;
    bool always = false; // the device of every seed holds it (as the tests' agent starts it)
};

// The objects of a data file of the simulated switch, as "OID|TAG|VALUE" lines give them, the
// rules beside it, and the shapes its device may take (MODEL.shapes beside the data file: a line
// "shape NAME" opens one, "always NAME" one every device holds, each line after it a control,
// "{agent}" standing for the address the agent answers at). `agentAddress` is the address the
// agent answers at.
class AgentData {
public:
    explicit AgentData(const std::string& model, std::string agentAddress = "127.0.0.1")
        : agentAddress_(std::move(agentAddress))
    {
        std::ifstream in(orvtest::SimSwitch::dataFile(model));
        std::string line;
        while (std::getline(in, line)) {
            const size_t a = line.find('|');
            const size_t b = a == std::string::npos ? a : line.find('|', a + 1);
            if (b == std::string::npos)
                continue;
            objects_[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
        }
        // Objects the agent's rules tie to its address, communities or restarts.
        std::string rulesFile = orvtest::SimSwitch::dataFile(model);
        rulesFile = rulesFile.substr(0, rulesFile.rfind('.')) + ".rules";
        std::ifstream rules(rulesFile);
        while (std::getline(rules, line)) {
            std::stringstream words(line);
            std::string rule;
            words >> rule;
            static const std::set<std::string> kTied = {"address", "communities", "restart", "return-copy",
                                                        "load-default"};
            if (kTied.count(rule))
                for (std::string oid; words >> oid;) {
                    tied_.insert(oid);
                    if (rule == "address")
                        addresses_.insert(oid);
                }
            std::string column, invalid;
            if (rule == "state" && words >> column >> invalid)
                states_.emplace_back(column, invalid);
        }
        std::ifstream shapes(rulesFile.substr(0, rulesFile.rfind('.')) + ".shapes");
        while (std::getline(shapes, line)) {
            line = std::string(plat::trimmed(line, " \t\r"));
            if (line.empty() || line[0] == '#')
                continue;
            if (line.rfind("shape ", 0) == 0 || line.rfind("always ", 0) == 0) {
                const bool always = line[0] == 'a';
                shapes_.push_back({line.substr(always ? 7 : 6), {}, always});
                continue;
            }
            if (shapes_.empty())
                continue;
            for (size_t at = line.find("{agent}"); at != std::string::npos; at = line.find("{agent}", at))
                line.replace(at, 7, agentAddress_);
            shapes_.back().controls.push_back(line);
        }
    }
    // Puts the object back as the data file has it (an object the file does not have is left).
    void Restore(const orvtest::SimSwitch& agent, const std::string& oid) const
    {
        const auto it = objects_.find(oid);
        if (it != objects_.end())
            agent.control("set " + oid + " " + it->second.first + " " + it->second.second);
    }
    bool Has(const std::string& oid) const { return objects_.count(oid) != 0; }
    // The address the simulated switch answers at.
    const std::string& AgentAddress() const { return agentAddress_; }
    // Whether the object holds the address the simulated switch answers at (a management
    // interface's, or the one its rules answer at): a program given another address for the
    // switch talks to it there from then on.
    bool HoldsAgentAddress(const std::string& oid) const
    {
        return (Tag(oid) == "64" && Value(oid) == agentAddress_) || addresses_.count(oid) != 0;
    }
    // Whether some instance of the column holds that address (one interface of a list of them).
    bool ColumnHoldsAgentAddress(const std::string& column) const
    {
        for (auto it = objects_.lower_bound(column + ".");
             it != objects_.end() && it->first.rfind(column + ".", 0) == 0; ++it)
            if (HoldsAgentAddress(it->first))
                return true;
        return false;
    }
    // Whether the agent's rules tie its own working to the object (the address it answers on,
    // its communities, a restart): a test that changes it loses the agent, not a form's value.
    bool Tied(const std::string& oid) const { return tied_.count(oid) != 0; }
    // The texts the data file gives those objects (the communities the agent starts with).
    std::vector<std::string> TiedTexts() const
    {
        std::vector<std::string> texts;
        for (const std::string& oid : tied_)
            if (Tag(oid) == "4" && !Value(oid).empty())
                texts.push_back(Value(oid));
        return texts;
    }
    // The object's tag ("2", "4x", ...) and value text as the data file has them; empty when it
    // has none.
    std::string Tag(const std::string& oid) const
    {
        const auto it = objects_.find(oid);
        return it == objects_.end() ? std::string() : it->second.first;
    }
    std::string Value(const std::string& oid) const
    {
        const auto it = objects_.find(oid);
        return it == objects_.end() ? std::string() : it->second.second;
    }

    // The columns a Set of whose value takes the row away (the rules' "state COLUMN INVALID").
    const std::vector<std::pair<std::string, std::string>>& RowTakers() const { return states_; }
    // The shapes the device may take beside the data file.
    const std::vector<DeviceShape>& Shapes() const { return shapes_; }

private:
    std::string agentAddress_;
    std::map<std::string, std::pair<std::string, std::string>> objects_;
    std::set<std::string> tied_;
    std::set<std::string> addresses_;                         // the objects whose address the agent answers at
    std::vector<std::pair<std::string, std::string>> states_; // column, the value that takes its row away
    std::vector<DeviceShape> shapes_;
};

// The OID-bound controls under the widget (the controls are no QObject classes of their own, so
// they are told from other widgets by their C++ type).
template <typename T>
std::vector<T*> ControlsUnder(QWidget* form)
{
    std::vector<T*> controls;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<T*>(w))
            controls.push_back(c);
    return controls;
}

// The controls of the form (not those of a form it holds for its links).
inline std::vector<devlib::CvSnmpOIDsVisualControl*> FormControls(QWidget* form)
{
    std::vector<devlib::CvSnmpOIDsVisualControl*> controls;
    for (auto* c : ControlsUnder<devlib::CvSnmpOIDsVisualControl>(form))
        if (c->window() == form->window())
            controls.push_back(c);
    return controls;
}

// The tables the form's controls bind, those of the forms it holds for its links included.
inline std::set<const devlib::OidDescriptor*> FormTables(QWidget* form)
{
    std::set<const devlib::OidDescriptor*> tables;
    for (auto* c : ControlsUnder<devlib::CvSnmpOIDsControl>(form))
        tables.insert(c->Table());
    return tables;
}

inline bool FormIdle(QWidget* form)
{
    for (auto* c : ControlsUnder<devlib::CvSnmpOIDsControl>(form))
        if (!c->Idle())
            return false;
    return true;
}

inline void Settle(QWidget* form)
{
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return FormIdle(form); }, std::chrono::seconds(30)));
    plat::testing::processEvents();
}

// Every text the form shows of its requests, each memo and status bar panel on its own.
using ShownTexts = std::vector<std::string>;

inline ShownTexts FormTexts(QWidget* form)
{
    ShownTexts all;
    for (auto* memo : form->findChildren<QPlainTextEdit*>())
        all.push_back(memo->toPlainText().toStdString());
    for (auto* bar : form->findChildren<plat::StatusBar*>())
        for (int i = 0; i < bar->panelCount(); ++i)
            all.push_back(bar->panel(i)->text());
    return all;
}

inline std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What a form showed between two takes of its texts: the lines each memo added at its end (one
// that drops its oldest lines as it grows still adds at its end), a panel's new text. Taken as a
// whole, one line added to a memo would make the form's earlier lines look new as well.
inline std::string ShownSince(const ShownTexts& before, const ShownTexts& after)
{
    std::string said;
    for (size_t i = 0; i < after.size(); ++i) {
        const std::vector<std::string> was = TextLines(i < before.size() ? before[i] : std::string());
        const std::vector<std::string> now = TextLines(after[i]);
        // The fewest lines dropped from the top such that the rest still opens the new text.
        size_t dropped = 0;
        while (dropped < was.size() &&
               (was.size() - dropped > now.size() || !std::equal(was.begin() + long(dropped), was.end(), now.begin())))
            ++dropped;
        for (size_t l = was.size() - dropped; l < now.size(); ++l)
            said += now[l] + "\n";
    }
    return said;
}

// A page of the form: one control with a writable row, the widget its list and editors lie on,
// the tab that shows it and the button that writes it.
struct FormPage {
    devlib::CvSnmpOIDsVisualControl* control = nullptr;
    devlib::CvSnmpOIDsListviewControl* list = nullptr; // a table page's list, else null
    QWidget* page = nullptr;
    QTabWidget* tabs = nullptr;
    QPushButton* writer = nullptr;
    std::string name() const { return control->objectName().toStdString(); }
};

// The control as a page: its list is the page's list where it lists the lines of a table.
inline FormPage PageOfControl(devlib::CvSnmpOIDsVisualControl* c)
{
    FormPage p;
    p.control = c;
    p.list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(c);
    if (p.list && (p.list->Mode() == devlib::CV_MODE_SCALAR || !p.list->List()))
        p.list = nullptr;
    return p;
}

inline bool HasWritableRow(const devlib::OidDescriptor* table)
{
    for (const devlib::OidDescriptor* r = table; r && r->oid; ++r)
        if ((r->access & devlib::CV_ACCESS_WRITE) && r->access != devlib::CV_ACCESS_COMPUTED)
            return true;
    return false;
}

// The first editor (or the list) of the control: where its page is.
inline QWidget* ControlWidget(devlib::CvSnmpOIDsVisualControl* c)
{
    if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(c)) {
        if (lv->List())
            return lv->List();
        for (int r = 0; r < lv->RowEditors().Rows(); ++r)
            if (!lv->RowEditors().Editors(r).empty())
                return lv->RowEditors().Editors(r).front();
    }
    if (auto* edits = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(c))
        for (int r = 0; r < edits->RowControls().Rows(); ++r)
            if (!edits->RowControls().Editors(r).empty())
                return edits->RowControls().Editors(r).front();
    return nullptr;
}

// The button among `buttons` that writes: "Set" first, then the ones that add an entry.
inline QPushButton* WriterAmong(const QList<QPushButton*>& buttons)
{
    static const char* const kWriters[] = {"Set", "Add/Update", "Add/Modify", "Apply", "OK", "Add", "Update", "Modify"};
    for (const char* caption : kWriters)
        for (QPushButton* b : buttons)
            if (b->text().remove('&').trimmed() == caption)
                return b;
    return nullptr;
}

// The pages of an open form that write, in the order their controls were made.
inline std::vector<FormPage> WritingPages(plat::Form* form)
{
    std::vector<FormPage> pages;
    for (devlib::CvSnmpOIDsVisualControl* c : FormControls(form)) {
        if (!HasWritableRow(c->Table()))
            continue;
        // A control whose list the form keeps hidden (a table read for the form's own use) is no
        // page of the user's.
        QWidget* w = ControlWidget(c);
        if (!w || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        FormPage p = PageOfControl(c);
        // The tab page it lies on, else the widget that holds it.
        QWidget* page = w->parentWidget();
        for (QWidget* up = w; up && up != form; up = up->parentWidget())
            if (qobject_cast<QStackedWidget*>(up->parentWidget())) {
                page = up;
                p.tabs = qobject_cast<QTabWidget*>(up->parentWidget()->parentWidget());
                break;
            }
        p.page = page;
        // A page whose tab the form shuts (not offered in the device's mode) is none a user
        // reaches.
        if (p.tabs && p.tabs->indexOf(page) >= 0 && !p.tabs->isTabEnabled(p.tabs->indexOf(page)))
            continue;
        for (QWidget* up = page; up && !p.writer; up = up->parentWidget() == form ? nullptr : up->parentWidget())
            p.writer = WriterAmong(up->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly));
        // A button of another window (a form held for a link) writes that form's page.
        auto ofForm = [form](const QList<QPushButton*>& buttons) {
            QList<QPushButton*> own;
            for (QPushButton* b : buttons)
                if (b->window() == form->window())
                    own.push_back(b);
            return own;
        };
        if (!p.writer)
            p.writer = WriterAmong(ofForm(page->findChildren<QPushButton*>()));
        if (!p.writer)
            p.writer = WriterAmong(ofForm(form->findChildren<QPushButton*>()));
        if (p.writer)
            pages.push_back(p);
    }
    return pages;
}

inline void ShowPage(const FormPage& p)
{
    if (p.tabs && p.tabs->indexOf(p.page) >= 0 && p.tabs->currentWidget() != p.page) {
        p.tabs->setCurrentWidget(p.page);
        Settle(p.page->window());
    }
}

// After each write: what the device needs before it is read again (an access point restarts).
inline std::function<void()>& AfterWrite()
{
    static std::function<void()> after;
    return after;
}

// When the random-use test gives a form's run the data file's device again: what a fresh start
// of the program gives it that it follows when written (the address and communities an access
// point's program talks to it with), so that the run begins as it does alone.
inline std::function<void()>& FreshStart()
{
    static std::function<void()> start;
    return start;
}

// A button that follows what was changed comes on after the change (and goes off after a read or
// write that leaves nothing changed), once the program has waited for input (asleep in the event
// loop, as the user's program is between keys) and the window's timer that sets it (named
// ...EnableTimer) has run. A button off waits until it is on, or until the event loop has gone to
// wait for input and no such timer runs; a button on in a window with such a timer waits for the
// latter: the button then shows what the window's state gives it (not what it showed before a read
// that left nothing changed, which the run before may have left), and off is an outcome (nothing
// was changed that it writes). Whether it is on.
inline bool ButtonFollowsState(QPushButton* b)
{
    QWidget* window = b->window();
    const auto timers = [window] {
        std::vector<QTimer*> out;
        for (QTimer* t : window->findChildren<QTimer*>())
            if (t->objectName().endsWith("EnableTimer"))
                out.push_back(t);
        return out;
    };
    const bool wasOn = b->isEnabled();
    if (wasOn && timers().empty())
        return true;
    bool waitedForInput = false;
    const QMetaObject::Connection watch =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [&waitedForInput] { waitedForInput = true; });
    const auto enabling = [&] {
        const std::vector<QTimer*> t = timers();
        return std::any_of(t.begin(), t.end(), [](QTimer* timer) { return timer->isActive(); });
    };
    const bool followed = plat::testing::processEventsUntil(
        [&] { return (!wasOn && b->isEnabled()) || (waitedForInput && !enabling()); });
    QObject::disconnect(watch);
    EXPECT_TRUE(followed) << "the wait for button " << b->text().toStdString() << " of "
                          << window->objectName().toStdString() << " to follow the window's state ran out";
    return b->isEnabled();
}

inline void Press(const FormPage& p)
{
    ShowPage(p);
    ButtonFollowsState(p.writer);
    p.writer->click();
    Settle(p.page->window());
    if (AfterWrite())
        AfterWrite()();
}

inline void ReadAgain(const FormPage& p)
{
    p.control->Refresh(1);
    Settle(p.page->window());
}

// Chooses line `i` of the page's list as a click does (-1: the last line).
inline bool ChooseLine(const FormPage& p, int i)
{
    plat::ListView* list = p.list->List();
    if (i < 0)
        i = list->items().count() - 1;
    if (i < 0 || i >= list->items().count())
        return false;
    ShowPage(p);
    list->setSelected(list->items().item(i));
    if (list->OnClick)
        list->OnClick(list);
    Settle(p.page->window());
    return true;
}

inline void LetGo(const FormPage& p)
{
    p.list->List()->clearSelection();
    if (p.list->List()->OnClick)
        p.list->List()->OnClick(p.list->List());
    Settle(p.page->window());
}

// The editors of row `row` of the page.
inline std::vector<QWidget*> RowEditorsOf(const FormPage& p, int row)
{
    if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(p.control))
        return lv->RowEditors().Editors(row);
    if (auto* edits = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(p.control))
        return edits->RowControls().Editors(row);
    return {};
}

// The OID a request of the page carries for row `row` of its last instance.
inline std::string ObjectOf(const FormPage& p, int row)
{
    return p.control->ObjectOf(row);
}

// The writable rows a write of the page carries.
inline std::vector<int> WritableRows(const devlib::OidDescriptor* table)
{
    std::vector<int> rows;
    for (int r = 0; table && table[r].oid; ++r)
        if ((table[r].access & devlib::CV_ACCESS_WRITE) && table[r].access != devlib::CV_ACCESS_INDEX &&
            table[r].access != devlib::CV_ACCESS_COMPUTED && table[r].oid[0])
            rows.push_back(r);
    return rows;
}

// A value a user would type into an editor of the row for a new entry.
inline void TypeNewValue(const devlib::OidDescriptor& row, const std::vector<QWidget*>& editors,
                         const devlib::CvEditConstraint* rules, int serial)
{
    if (editors.empty())
        return;
    // As the user chooses: the box's own signals come.
    if (auto* combo = qobject_cast<QComboBox*>(editors[0])) {
        if (combo->count() > 0) {
            const int i = combo->count() - 1 - serial % combo->count();
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        }
        return;
    }
    if (qobject_cast<QCheckBox*>(editors[0])) {
        for (QWidget* w : editors)
            if (auto* b = qobject_cast<QCheckBox*>(w); b && b->isEnabled() && b->isVisibleTo(b->window()))
                for (int i = 0; i < 3 && b->checkState() != Qt::Checked; ++i)
                    b->click();
        return;
    }
    std::vector<QLineEdit*> edits;
    for (QWidget* w : editors)
        if (auto* e = qobject_cast<QLineEdit*>(w))
            edits.push_back(e);
    if (edits.empty())
        return;
    std::vector<std::string> parts;
    const devlib::EditConstraint_s* rule = rules ? devlib::FindEditConstraint(rules->Rules(), edits[0]) : nullptr;
    switch (row.type) {
    case devlib::CV_TYPE_IPADDRESS: parts = {"10", "77", "9", std::to_string(20 + serial)}; break;
    case devlib::CV_TYPE_MAC: parts = {"02A0C9E1F20" + std::to_string(serial % 10)}; break;
    case devlib::CV_TYPE_OCTETS: parts = {"rec" + std::to_string(serial)}; break;
    case devlib::CV_TYPE_BINARY: parts = {std::string(size_t(rule && rule->length > 0 ? rule->length : 4), '0')}; break;
    case devlib::CV_TYPE_TIMETICKS: parts = {"0", "0", "1", "0"}; break;
    default: {
        long v = 7 + serial;
        if (rule && rule->check == devlib::EditConstraint_s::Check::Range)
            v = std::max(long(rule->minimum), std::min(long(rule->maximum) - serial, long(rule->maximum)));
        parts = {std::to_string(v)};
    }
    }
    if (parts.size() == 1 && edits.size() > 1 &&
        (row.type == devlib::CV_TYPE_MAC || row.type == devlib::CV_TYPE_BINARY)) {
        const std::string whole = parts[0];
        parts.clear();
        for (size_t i = 0; i < edits.size(); ++i)
            parts.push_back(2 * i < whole.size() ? whole.substr(2 * i, 2) : "00");
    }
    for (size_t i = 0; i < edits.size() && i < parts.size(); ++i)
        if (!edits[i]->isReadOnly())
            plat::testing::typeInto(edits[i], parts[i]);
}

struct RecordCaseOptions {
    // Pages left out of the typed-entry case (their form names the entry otherwise).
    std::set<std::string> noTypedEntry;
};

// Runs the four cases over every writing page of the open form. `reopen` is not used: the form
// stays open for all of them.
inline void CheckFormRecord(plat::Form* form, const orvtest::SimSwitch& agent, const AgentData& data,
                            const RecordCaseOptions& options = {})
{
    plat::testing::ScriptedResponder responder;
    Settle(form);
    const std::vector<FormPage> pages = WritingPages(form);
    // A form that only shows what it reads (its tables written by a form it opens) has no page.
    if (pages.empty())
        GTEST_SKIP() << form->objectName().toStdString() << " writes nothing itself";
    auto texts = [&] {
        ShownTexts all = FormTexts(form);
        std::string messages;
        for (const std::string& m : responder.messageTexts())
            messages += m + "\n";
        all.push_back(messages);
        return all;
    };

    for (const FormPage& p : pages) {
        SCOPED_TRACE(form->objectName().toStdString() + " / " + p.name() + " (" +
                     devlib::StatusRowName(p.control->Table(), 0) + ", written by " +
                     p.writer->objectName().toStdString() + ")");
        const devlib::OidDescriptor* table = p.control->Table();
        const bool ownEntry = (p.control->Flags() & devlib::CV_FLAG_OWN_INSTANCE) != 0;

        // (a) No line chosen here, a line chosen on another page of the form.
        if (p.list) {
            ReadAgain(p);
            std::string otherInstance;
            for (const FormPage& o : pages)
                if (o.list && o.control != p.control && o.list->List() != p.list->List() && ChooseLine(o, 0)) {
                    o.control->CheckWrite(0);
                    otherInstance = o.control->LastInstance();
                    break;
                }
            ShowPage(p);
            if (p.list->List()->selected())
                LetGo(p);
            const size_t from = agent.log().size();
            Press(p);
            for (const auto& [oid, instance] : SetsInTable(agent, from, table)) {
                EXPECT_TRUE(ownEntry) << "written without a line: " << oid;
                EXPECT_TRUE(otherInstance.empty() || instance != otherInstance)
                    << "the other page's row written: " << oid;
            }
        }

        // (b) Each writable field answered in a type its display does not take.
        for (int r : WritableRows(table)) {
            ReadAgain(p);
            if (p.list && !ChooseLine(p, 0))
                break;
            if (p.control->CheckWrite(0) == devlib::CVSNMP_READ_FAILED)
                break;
            const std::string oid = ObjectOf(p, r);
            // An object the agent works by (its community) answered wrongly loses the agent.
            if (!data.Has(oid) || data.Tied(oid))
                continue;
            agent.control("set " + oid + " " + WrongValueFor(table[r].type));
            const ShownTexts before = texts();
            ReadAgain(p);
            // The read names the field it could not show; a row with neither a column nor an
            // editor (an entry state the buttons give) is nothing the user could mend: unnamed.
            const std::string said = ShownSince(before, texts());
            if ((table[r].name && *table[r].name) || !RowEditorsOf(p, r).empty()) {
                EXPECT_NE(std::string::npos, said.find(devlib::StatusRowName(table, r)))
                    << "the field is not named: " << devlib::StatusRowName(table, r) << "\n"
                    << said;
                EXPECT_NE(std::string::npos, devlib::StatusRowName(table, r).find_first_not_of("0123456789"))
                    << "the field is named by its number: " << devlib::StatusRowName(table, r);
            } else {
                for (const char* before : {"(", ", "})
                    EXPECT_EQ(std::string::npos, said.find(before + devlib::StatusRowName(table, r)))
                        << "a field the window does not show is named: " << said;
            }
            if (p.list)
                ChooseLine(p, 0);
            // A box of a value nobody knows shows no value: the one box of a state partly ticked,
            // the boxes of a port map unticked and shut. Leaving them gives no value.
            const std::vector<QWidget*> editors = RowEditorsOf(p, r);
            for (QWidget* w : editors)
                if (auto* box = qobject_cast<QCheckBox*>(w)) {
                    if (editors.size() == 1) {
                        EXPECT_EQ(Qt::PartiallyChecked, box->checkState()) << "the unknown box shows a value: " << oid;
                    } else {
                        EXPECT_EQ(Qt::Unchecked, box->checkState()) << "the unknown box shows a value: " << oid;
                        EXPECT_FALSE(box->isEnabled()) << "the unknown box can be left as it is: " << oid;
                    }
                }
            const size_t from = agent.log().size();
            Press(p);
            // Sent at most as a value the form gave it for this write (an entry's state, a value
            // worked out from known ones).
            const std::vector<std::string> sent = SetOids(agent, from);
            if (std::find(sent.begin(), sent.end(), oid) != sent.end()) {
                const auto& last = p.control->LastSent();
                const auto it = std::find_if(last.begin(), last.end(), [r](const auto& s) { return s.first == r; });
                EXPECT_TRUE(it != last.end() &&
                            (it->second == devlib::CvOrigin::Typed || it->second == devlib::CvOrigin::Given ||
                             it->second == devlib::CvOrigin::Computed))
                    << "wrong-typed field sent: " << oid;
            }
            data.Restore(agent, oid);
        }

        // (c) The page's read fails; typed into since, it writes nothing and names itself.
        std::string prefix;
        for (int r = 0; table[r].oid && prefix.empty(); ++r)
            if ((table[r].access & devlib::CV_ACCESS_READ) && table[r].oid[0])
                prefix = table[r].oid;
        if (!prefix.empty()) {
            agent.control("error " + prefix + " 5");
            ReadAgain(p);
            agent.control("error off");
        }
        // A read that reached no object of the prefix (an empty table) did not fail.
        if (!prefix.empty() && p.control->Record().ReadState() == devlib::CvReadState::Failed) {
            // The user changes a field of the page: a choice where there is one (a key or an
            // address has rules of its own), else the first open edit.
            if (auto* e = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(p.control); e && !p.list) {
                int pick = -1;
                for (int r : WritableRows(table))
                    if (e->RowControls().Open(r) &&
                        (pick < 0 || (qobject_cast<QComboBox*>(e->RowControls().Editors(r).front()) &&
                                      !qobject_cast<QComboBox*>(e->RowControls().Editors(pick).front()))))
                        pick = r;
                if (pick >= 0) {
                    auto* combo = qobject_cast<QComboBox*>(e->RowControls().Editors(pick).front());
                    const int shown = combo ? combo->currentIndex() : -1;
                    TypeNewValue(table[pick], e->RowControls().Editors(pick), &e->Rules(), 1);
                    // Choosing what the box showed already is no change: another choice is.
                    if (combo && combo->count() > 1 && combo->currentIndex() == shown) {
                        const int other = (shown + 1) % combo->count();
                        combo->setCurrentIndex(other);
                        emit combo->activated(other);
                    }
                }
            }
            const size_t from = agent.log().size();
            const ShownTexts before = texts();
            Press(p);
            EXPECT_TRUE(SetsInTable(agent, from, table).empty()) << "written after a failed read";
            const std::string said = ShownSince(before, texts());
            EXPECT_NE(std::string::npos, said.find(devlib::kReadFailedText))
                << "the withheld page is not named: " << p.control->LastResult().message << "\n"
                << said;
            ReadAgain(p);
        }

        // (d) A line chosen and let go (or the list read again), then a new entry typed: written.
        // The last line is chosen: its parts of the index that the form hides are less likely
        // to be the form's own (a receive port, not "All Port").
        if (p.list && ownEntry && !options.noTypedEntry.count(p.name())) {
            for (int way = 0; way < 2; ++way) {
                ReadAgain(p);
                if (!ChooseLine(p, -1))
                    break;
                if (way == 0)
                    LetGo(p);
                else
                    ReadAgain(p);
                const devlib::CvRowEditors& editors = p.list->RowEditors();
                // A page whose index editors are disabled without a line takes no typed entry.
                bool takesEntry = true;
                for (int r = 0; r < p.control->IndexCount() && table[r].oid; ++r)
                    if (!editors.Editors(r).empty() && !editors.Hidden(r) && !editors.Enabled(r))
                        takesEntry = false;
                if (!takesEntry)
                    break;
                for (int r = 0; table[r].oid; ++r)
                    if (editors.Open(r))
                        TypeNewValue(table[r], editors.Editors(r), &p.list->Rules(), 0);
                const size_t from = agent.log().size();
                Press(p);
                EXPECT_FALSE(SetsInTable(agent, from, table).empty())
                    << (way == 0 ? "after a line let go" : "after a new read")
                    << ", the typed entry was not written: " << p.control->LastResult().message << "\n"
                    << ShownSince({}, texts());
            }
        }
    }
}

// A field the user leaves as it is goes back exactly as the agent answered it, whatever its display
// made of it (a label that several values share, a number a read expression scaled, a text longer
// than its editor): the agent answers `answer` for `oid`, the user does only `act` on the open
// form and presses `button`; the Set carries the object with the answered value.
struct UntouchedFieldCase {
    const char* name;
    std::string oid;
    std::string answer; // "TAG VALUE", as the simulated switch takes it
    std::string sent;   // the value as the agent's log shows it
    std::function<plat::Form*()> open;
    std::function<void(plat::Form*)> act; // choose the line, change another field
    const char* button;
};

inline void CheckUntouchedField(const orvtest::SimSwitch& agent, const AgentData& data, const UntouchedFieldCase& c)
{
    SCOPED_TRACE(c.name);
    ASSERT_EQ("ok", agent.control("set " + c.oid + " " + c.answer));
    std::unique_ptr<plat::Form> form(c.open());
    form->show();
    Settle(form.get());
    if (c.act)
        c.act(form.get());
    Settle(form.get());
    QPushButton* button = form->findChild<QPushButton*>(c.button);
    ASSERT_NE(nullptr, button) << c.button;
    const size_t from = agent.log().size();
    button->click();
    Settle(form.get());
    const std::vector<std::string> sent = SetValuesOf(agent, from, c.oid);
    EXPECT_FALSE(sent.empty()) << "not written: " << c.oid << "\n" << ShownSince({}, FormTexts(form.get()));
    for (const std::string& v : sent)
        EXPECT_EQ(c.sent, v) << c.oid;
    form->hide();
    form.reset();
    data.Restore(agent, c.oid);
}

} // namespace modules::testing
