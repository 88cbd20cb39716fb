// The record of a form's state: the row a page names, what a write of it sends and withholds, a
// typed index that names another row, and the texts that name every field.
#include <devlib/core/CvFormRecord.h>
#include <devlib/core/CvStatus.h>
#include <tests/support/RecordAccess.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace devlib;

namespace {

const OidLabel kValid[] = {{2, "invalid"}, {3, "valid"}, {}};

// A VLAN table: the index, a name, two port maps and the entry's state.
struct VlanTable {
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<OidDescriptor> rows = {
        {"", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
        {"1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.1", " VLAN Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
        {"1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.2", "Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
        {"1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.3", "Forbidden Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
        {"1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.5", "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kValid},
        {}};
    VlanTable()
    {
        for (OidDescriptor& r : rows) {
            if (!r.oid)
                break;
            texts.push_back(std::make_unique<std::string>());
            r.value = texts.back().get();
            r.selected = 1;
        }
    }
    OidDescriptor* table() { return rows.data(); }
    // The fields a walk leaves for the line of VLAN `id`, its name answered as `nameTag`.
    std::vector<CvField> line(const std::string& id, uint8_t nameTag = SNMP_TAG_OCTETS)
    {
        const std::string values[] = {id, "VLAN" + id, "F0", "0F", "valid"};
        for (size_t r = 0; r < 5; ++r) {
            *rows[r].value = values[r];
            rows[r].unknown = false;
            rows[r].answeredType = r == 0 ? 0 : SNMP_TAG_OCTETS;
        }
        if (nameTag != SNMP_TAG_OCTETS) {
            rows[1].value->clear();
            rows[1].unknown = true;
            rows[1].answeredType = nameTag;
        }
        std::vector<CvField> cells;
        for (size_t r = 0; r < 5; ++r)
            cells.push_back(FieldOfAnsweredRow(rows[r]));
        return cells;
    }
};

CvIndexEditorFacts editor(bool open, bool stale, bool disabled = false)
{
    CvIndexEditorFacts f;
    f.open = open;
    f.stale = stale;
    f.disabled = disabled;
    return f;
}

} // namespace

TEST(FormRecord, ThePageNamesTheChosenLineOrAnEntryTypedIntoItsOwnEditors)
{
    CvIndexEditorFacts none;
    none.present = false;
    CvIndexEditorFacts empty = editor(false, false);
    empty.empty = true;
    const struct {
        const char* what;
        bool chosen;
        bool ownInstance;
        std::vector<CvIndexEditorFacts> index;
        CvRowSource row;
    } cases[] = {
        {"a chosen line", true, false, {editor(true, true)}, CvRowSource::Chosen},
        {"no line, the list gives the row", false, false, {editor(true, false)}, CvRowSource::None},
        {"typed into open editors", false, true, {editor(true, false), editor(true, false)}, CvRowSource::Typed},
        {"an open editor still shows a line chosen before",
         false,
         true,
         {editor(true, false), editor(true, true)},
         CvRowSource::None},
        {"a hidden or read-only part shows a line chosen before",
         false,
         true,
         {editor(false, true), editor(true, false)},
         CvRowSource::Typed},
        {"a disabled editor takes no entry", false, true, {editor(false, false, true)}, CvRowSource::None},
        {"a read-only part nobody filled", false, true, {empty, editor(true, false)}, CvRowSource::None},
        {"the form names the row itself", false, true, {none}, CvRowSource::Typed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.row, NameRowOfPage(c.chosen, c.ownInstance, c.index)) << c.what;
}

TEST(FormRecord, AWriteSendsOnlyKnownFieldsOfANamedRowAndNamesTheOthers)
{
    VlanTable t;
    CvPageRecord page(t.table(), 3, "802.1Q VLAN");
    // Nothing named: nothing is written.
    EXPECT_EQ(CVSNMP_NO_ROW_SELECTED, page.PlanWrite(t.table(), false).refusal);

    page.WalkBegun();
    int lines[2];
    devlib::CvRecordTestAccess::AddLine(page, &lines[0], t.line("2", SNMP_TAG_INTEGER));
    devlib::CvRecordTestAccess::AddLine(page, &lines[1], t.line("3"));
    page.WalkEnded();
    page.Choose(&lines[0]);
    EXPECT_EQ(CvRowSource::Chosen, page.Row());
    EXPECT_EQ("The agent answered INTEGER", UnknownReason(page.Field(1)));
    CvWritePlan plan = page.PlanWrite(t.table(), false);
    EXPECT_EQ(0, plan.refusal);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), plan.sent);
    EXPECT_EQ((std::vector<int>{1}), plan.withheld);
    page.LoadInto(t.table());
    EXPECT_TRUE(t.rows[1].unknown);
    EXPECT_EQ("", *t.rows[1].value);
    EXPECT_EQ("F0", *t.rows[2].value);
    // A row the form leaves out of the Set is neither sent nor withheld.
    t.rows[4].selected = 0;
    EXPECT_EQ((std::vector<int>{2, 3}), page.PlanWrite(t.table(), false).sent);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), page.PlanWrite(t.table(), true).sent);
    t.rows[4].selected = 1;
    // Typed, the unknown field is known.
    devlib::CvRecordTestAccess::Give(page, 1, "Lab");
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), page.PlanWrite(t.table(), false).sent);

    // A line without a known writable field writes nothing, and says which.
    page.Choose(&lines[1]);
    for (int r : {1, 2, 3, 4})
        devlib::CvRecordTestAccess::Take(page, r, CvField{});
    plan = page.PlanWrite(t.table(), false);
    EXPECT_EQ(CVSNMP_NO_VALUE_KNOWN, plan.refusal);
    EXPECT_EQ("VLAN Name, Egress Ports, Forbidden Egress Ports, Status", FieldNames(t.table(), plan.withheld));

    // The chosen line goes: no row, no field of it.
    page.EndChoice();
    EXPECT_EQ(CvRowSource::None, page.Row());
    EXPECT_FALSE(page.Field(2).Known());
    // A read that failed withholds the page whatever it holds.
    page.NameTypedRow(true);
    devlib::CvRecordTestAccess::Give(page, 0, "9");
    devlib::CvRecordTestAccess::Give(page, 1, "New");
    EXPECT_EQ(0, page.PlanWrite(t.table(), false).refusal);
    page.ReadFailed(6003, "Timeout!");
    EXPECT_EQ(CVSNMP_READ_FAILED, page.PlanWrite(t.table(), false).refusal);
    EXPECT_EQ("The read failed: Timeout!", UnknownReason(page.Field(2)));
    page.WalkBegun();
    page.WalkEnded();
    EXPECT_EQ(CvReadState::Read, page.ReadState());
}

TEST(FormRecord, AnIndexTypedOverTheChosenLineNamesANewRowThatCarriesNoneOfTheLinesFields)
{
    VlanTable t;
    CvPageRecord page(t.table(), 3, "802.1Q VLAN");
    int line = 0;
    devlib::CvRecordTestAccess::AddLine(page, &line, t.line("2"));
    page.Choose(&line);
    // The same index is the same row: its fields stay.
    devlib::CvRecordTestAccess::Give(page, 0, "2");
    devlib::CvRecordTestAccess::Give(page, 1, "Renamed");
    EXPECT_EQ(CvRowSource::Chosen, page.Row());
    EXPECT_TRUE(page.Field(3).Known());
    // Another index: a new entry with what was typed for it only.
    devlib::CvRecordTestAccess::Give(page, 0, "5");
    EXPECT_EQ(CvRowSource::Typed, page.Row());
    EXPECT_FALSE(page.Chosen());
    EXPECT_EQ("Renamed", page.Field(1).value);
    for (int r : {2, 3, 4})
        EXPECT_FALSE(page.Field(r).Known()) << r;
    const CvWritePlan plan = page.PlanWrite(t.table(), false);
    EXPECT_EQ((std::vector<int>{1}), plan.sent);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), plan.withheld);
}

TEST(FormRecord, ScalarAnswersKeepReadValuesThroughAFailedRead)
{
    VlanTable t;
    CvPageRecord page(t.table(), 1, "General");
    EXPECT_EQ("Not read", UnknownReason(page.Field(1)));
    t.line("1", SNMP_TAG_OID);
    devlib::CvRecordTestAccess::Answered(page, t.table(), {1, 2});
    EXPECT_EQ("The agent answered OBJECT IDENTIFIER", UnknownReason(page.Field(1)));
    EXPECT_EQ("F0", page.Field(2).value);
    EXPECT_EQ("Not read", UnknownReason(page.Field(3)));
    page.ReadFailed(6003, "Timeout!");
    EXPECT_TRUE(page.Field(2).Known());
    EXPECT_EQ("The read failed: Timeout!", UnknownReason(page.Field(3)));
    EXPECT_FALSE(page.AnyTyped());
    devlib::CvRecordTestAccess::Give(page, 3, "01");
    EXPECT_TRUE(page.AnyTyped());
}

TEST(FormRecord, TextsNameEveryFieldOnceAndEachRefusalIsSaidOncePerClick)
{
    VlanTable t;
    // Blanks around a stored name are no part of it.
    EXPECT_EQ("VLAN Name", StatusRowName(t.table(), 1));
    // A row without a name (a column its list hides) is named by its editor's label, never by its
    // number when it has one.
    OidDescriptor nameless[] = {{"1.3.6.1.4.1.32473.1", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE}, {}};
    EXPECT_EQ("0", StatusRowName(nameless, 0));
    nameless[0].label = " State ";
    EXPECT_EQ("State", StatusRowName(nameless, 0));
    EXPECT_EQ("No value was read whole or entered in field(State): nothing was written!",
              RecordStatusText(CVSNMP_NO_VALUE_KNOWN, FieldNames(nameless, {0})));
    // Two rows behind one editor, both named by its label, are one field to the user.
    OidDescriptor behindOne[] = {{"1.3.6.1.4.1.32473.2", "Basic Rates", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                                 {"1.3.6.1.4.1.32473.3", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                 {"1.3.6.1.4.1.32473.4", "Fallback", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                 {}};
    behindOne[0].label = behindOne[2].label = "Transmit Rate";
    EXPECT_EQ("Transmit Rate, Name", FieldNames(behindOne, {0, 1, 2}));
    EXPECT_EQ("Bad value type in field(VLAN Name, Status)!",
              NameEveryField(FormatStatusText(kLibraryStatusTexts, CVSNMP_BAD_VALUE_TYPE, 1, t.table()), "VLAN Name",
                             "VLAN Name, Status"));
    t.line("1", SNMP_TAG_INTEGER);
    t.rows[2].answeredType = SNMP_TAG_IPADDRESS;
    t.rows[3].answeredType = SNMP_TAG_INTEGER;
    EXPECT_EQ(" The agent answered INTEGER, IpAddress",
              AnsweredTypeNote(CVSNMP_BAD_VALUE_TYPE, std::vector<int>{1, 2, 3}, t.table()));
    // An address answered as a string too short for it names the string.
    OidDescriptor address{"1.3.6.1.4.1.32473.11.1.3.3", " TFTP Server IP", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE};
    address.answeredType = SNMP_TAG_OCTETS;
    OidDescriptor table[] = {address, {}};
    EXPECT_EQ("Bad value type in field(TFTP Server IP)! The agent answered OCTET STRING",
              FormatStatusText(kLibraryStatusTexts, CVSNMP_BAD_VALUE_TYPE, 0, table) +
                  AnsweredTypeNote(CVSNMP_BAD_VALUE_TYPE, 0, table));
    EXPECT_EQ("No value was read whole or entered in field(Max Age, Hello Time): nothing was written!",
              RecordStatusText(CVSNMP_NO_VALUE_KNOWN, "Max Age, Hello Time"));
    EXPECT_EQ("Not written, no value was read whole or entered in field(Max Age)!",
              RecordStatusText(CVSNMP_FIELDS_WITHHELD, "Max Age"));
    // A status table of a program's own gives the library's texts to the record's statuses.
    const StatusTextEntry own[] = {
        {0, "Ok!", false}, {CV_STATUS_OTHER, "Unexcept SNMP Error!", false}, {0, nullptr, false}};
    EXPECT_EQ(kReadFailedText, FormatStatusText(own, CVSNMP_READ_FAILED, 0, nullptr));
    EXPECT_EQ("Unexcept SNMP Error!", FormatStatusText(own, 6007, 0, nullptr));

    CvFormRecord form;
    CvPageRecord a(t.table(), 1, "A"), b(t.table(), 1, "B");
    form.AddPage(&a);
    form.AddPage(&b);
    EXPECT_TRUE(form.FirstRefusalInClick(&a, CVSNMP_READ_FAILED));
    EXPECT_TRUE(form.FirstRefusalInClick(&a, CVSNMP_READ_FAILED));
    form.BeginClick();
    EXPECT_TRUE(form.FirstRefusalInClick(&a, CVSNMP_READ_FAILED));
    EXPECT_FALSE(form.FirstRefusalInClick(&a, CVSNMP_READ_FAILED));
    EXPECT_TRUE(form.FirstRefusalInClick(&b, CVSNMP_READ_FAILED));
    form.EndClick();
    form.BeginClick();
    EXPECT_TRUE(form.FirstRefusalInClick(&a, CVSNMP_READ_FAILED));
    form.EndClick();
    form.RemovePage(&b);
    EXPECT_EQ(1u, form.Pages().size());
}
