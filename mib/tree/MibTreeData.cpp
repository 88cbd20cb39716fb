/*
 * Reads one module's tables from the MIB database and turns them into a tree of nodes and into
 * coloured text about a single node. LoadModuleTree fills four roots: the OID tree, built in
 * memory from one pass over the object table, and three lists taken from the "_Trap" table.
 * DescribeNode later gets a node's text and its parent's, picks a view by the parent's caption and
 * queries the tables anew; the views append runs to a Pane through Writer. The two halves share no
 * state, but they must agree on the root captions and the placeholder texts.
 */
#include "MibTreeData.h"

#include <mib/dbbuild/MibCodes.h>
#include <mib/dbbuild/ModuleCatalogue.h>
#include <plat/Text.h>
#include <plat/db/Dataset.h>

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

namespace mibtree {
namespace {

using plat::db::Query;

// Parts the sections of a module identity's stored description and the revisions in its "ref"
// column. It is compared with whole lines exactly as spelled here, so the spelling has to stay
// equal to the stored one.
constexpr const char* kSeparator = "@@==Seperate==@@";

// The suffix is joined to the module name before quoting, so "IF-MIB" and "_Trap" become one
// identifier. Module names hold hyphens, which SQL would otherwise read as a minus.
std::string Table(const std::string& module, const char* suffix = "")
{
    return plat::db::quoteIdentifier(module + suffix);
}

// A null, an empty text and a value that does not convert all read as 0, so a caller cannot tell a
// missing number from a stored zero.
int IntField(Query& q, const char* name)
{
    const auto& f = q.fieldByName(name);
    if (f.isNull() || f.asString().empty())
        return 0;
    try {
        return f.asInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

// Null reads as an empty string, which lets the views test for empty alone.
std::string StrField(Query& q, const char* name)
{
    const auto& f = q.fieldByName(name);
    return f.isNull() ? std::string() : f.asString();
}

// The blanks a line of a clause or a description is shown without.
constexpr std::string_view kBlanks = " \t";

// Cuts a list at its semicolons and drops empty items, so "a;;b;" gives "a" and "b". Blanks around
// an item stay; listField trims the left ones when it writes.
std::vector<std::string> SplitItems(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t cut = text.find(';', start);
        if (cut == std::string::npos)
            cut = text.size();
        // An empty piece between two semicolons, or after the last one, is left out.
        if (cut > start)
            items.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    return items;
}

// Appends text to a pane as coloured runs. Layout is part of the text: a tab moves to the next
// column and "\n" ends a line, so the order of the calls is the order on screen. It holds only a
// reference, and the pane must outlive it.
struct Writer {
    Pane& pane;
    void put(const std::string& text, Colour c) { pane.runs.push_back({text, c}); }
    void end(Colour c = Colour::Black) { put("\n", c); }
    void caption(const std::string& text) { put(text + "\t", Colour::Navy); }
    void field(const std::string& cap, const std::string& value)
    {
        caption(cap);
        put(value, Colour::Black);
        end();
    }
    // The caption in navy, then each line as a tab, its number and `after` in navy and the line in green.
    void numbered(const char* cap, const std::vector<std::string>& lines, const char* after)
    {
        put(cap, Colour::Navy);
        for (size_t i = 0; i < lines.size(); ++i) {
            put(fmt::format("\t{}{}", i + 1, after), Colour::Navy);
            put(lines[i], Colour::Green);
            end(Colour::Green);
        }
    }
    // Writes a semicolon list as numbered lines, or nothing at all for an empty text. The first
    // item shares the caption's line, where the tab is already written; later ones bring their own
    // tab. "a; b" under "Variables" gives "1. a" beside the caption and "2. b" below it.
    void listField(const std::string& cap, const std::string& text)
    {
        const auto items = SplitItems(text);
        if (text.empty())
            return;
        put(cap + "\t", Colour::Navy);
        for (size_t i = 0; i < items.size(); ++i) {
            put(i == 0 ? std::string("1. ") : fmt::format("\t{}. ", i + 1), Colour::Navy);
            put(std::string(plat::trimmedLeft(items[i], kBlanks)), Colour::Green);
            end(Colour::Green);
        }
    }
    // An empty text is skipped entirely unless captionAlways is set, in which case the caption
    // stands alone. Each line loses its leading blanks and gets one tab, so the stored indentation
    // of the MIB source does not show.
    void description(const std::string& text, bool captionAlways)
    {
        const auto lines = SplitLines(text);
        if (lines.empty() && !captionAlways)
            return;
        put("Description", Colour::Navy);
        for (const auto& l : lines) {
            put("\t" + std::string(plat::trimmedLeft(l, kBlanks)), Colour::Teal);
            end(Colour::Teal);
        }
    }
};

// The OID rows of an object table, read in one pass in stored order, with each row's children
// found through the OID its rows name as parent.
class OidRows {
public:
    OidRows(plat::db::Database& db, const std::string& table)
    {
        Query q(db);
        // The rows are read forwards once and copied into memory, so the cursor never has to move
        // back.
        q.setUniDirectional(true);
        q.setSql(fmt::format("SELECT Label, OID, Parent_OID, Mib_Syntax FROM {}", table));
        q.open();
        for (; !q.eof(); q.next()) {
            Row r;
            r.label = Text(q.fields(0));
            r.oid = Text(q.fields(1));
            r.code = Integer(q.fields(3));
            const plat::db::Field& parent = q.fields(2);
            const int i = static_cast<int>(rows_.size());
            rows_.push_back(std::move(r));
            // A row without a parent is no one's child; no row's OID is looked up empty.
            if (parent.isNull() || parent.asString().empty())
                continue;
            // Parent OIDs are keyed in lower case and childrenOf lowers its argument the same way,
            // so the two match whatever their case. Changing one side alone would lose children.
            const std::string key = plat::lowerText(parent.asString());
            // The text "null" in the parent column, in any case, marks a top row. It differs from
            // a database null or an empty text, which the test above has already sent away from
            // both lists.
            if (key == "null")
                tops_.push_back(i);
            else
                children_[key].push_back(i);
        }
    }

    struct Row {
        std::string label, oid;
        int code = 0;
    };
    int count() const { return static_cast<int>(rows_.size()); }
    const Row& row(int i) const { return rows_[static_cast<size_t>(i)]; }
    const std::vector<int>& tops() const { return tops_; }
    const std::vector<int>& childrenOf(const std::string& oid) const
    {
        // One shared empty list lets the method return a reference for an OID without children
        // too. BuildSubtree keeps a pointer to the result, so a temporary would not do.
        static const std::vector<int> none;
        const auto it = children_.find(plat::lowerText(oid));
        return it == children_.end() ? none : it->second;
    }

private:
    static std::string Text(const plat::db::Field& f) { return f.isNull() ? std::string() : f.asString(); }
    static int Integer(const plat::db::Field& f)
    {
        if (f.isNull() || f.asString().empty())
            return 0;
        try {
            return f.asInteger();
        } catch (const std::exception&) {
            return 0;
        }
    }

    std::vector<Row> rows_;
    std::vector<int> tops_;
    std::unordered_map<std::string, std::vector<int>> children_;
};

// Gives `top` the subtree below the row of OID `oid`, depth first, each node's children in row
// order. A node whose OID is empty or already on the path from the top gets no children.
void BuildSubtree(const OidRows& rows, Node& top, const std::string& oid)
{
    // One open node on the way down: the list of its child rows and the next of them to handle.
    // The explicit stack takes the place of recursion, so a deep tree does not use up the call
    // stack. The pointers stay valid because rows is not changed here and a child vector is sized
    // only once.
    struct Frame {
        Node* node;
        const std::vector<int>* kids;
        size_t next;
        const std::string* oid; // on the path while the frame is open
    };
    std::unordered_set<std::string> path;
    std::vector<Frame> stack;
    // Opening a node enters its OID in the path, and a second entry of the same OID is refused.
    // Rows that name each other as parents therefore end in a leaf instead of looping for ever.
    // Nodes beside each other may share an OID, since only the open path counts.
    auto open = [&](Node& node, const std::string& nodeOid) {
        if (nodeOid.empty() || !path.insert(nodeOid).second)
            return;
        const std::vector<int>& kids = rows.childrenOf(nodeOid);
        node.children.resize(kids.size()); // never resized again: the frames point into it
        stack.push_back({&node, &kids, 0, &nodeOid});
    };
    open(top, oid);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.kids->size()) {
            // The OID leaves the path once its children are done, so the same OID may be opened
            // again in another branch.
            path.erase(*f.oid);
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is opened, so this frame resumes with the next
        // sibling when the child's subtree is finished.
        const size_t i = f.next++;
        const OidRows::Row& r = rows.row((*f.kids)[i]);
        Node& child = f.node->children[i];
        child.text = r.label;
        child.code = r.code;
        child.image = child.selectedImage = ImageOfCode(r.code);
        open(child, r.oid); // may move `f`: not used after this
    }
}

// Fills a root with the names from the "_Trap" table that meet the condition. The condition goes
// into the SQL as it stands, so it has to be fixed text from the caller. An empty result gives one
// placeholder child, whose text DefinitionView recognises again when the user selects it.
void Definitions(plat::db::Database& db, const std::string& module, Node& root, const char* where, int image,
                 const char* placeholder)
{
    Query q(db);
    q.setSql(fmt::format("SELECT * FROM {} WHERE {}", Table(module, "_Trap"), where));
    q.open();
    for (q.first(); !q.eof(); q.next())
        root.children.push_back({StrField(q, "Name"), image, image, -1, {}});
    if (root.children.empty())
        root.children.push_back({placeholder, ImgPlaceholder, ImgPlaceholder, -1, {}});
}

// Writes the module clauses of one compliance statement. The clauses are collected first and the
// query is closed before the output begins; each clause then gets its mandatory groups and,
// through its Idx, the component rows that belong to it.
void ComplianceModules(plat::db::Database& db, const std::string& module, const std::string& name, Writer& w)
{
    struct Clause {
        std::string module, groups;
        int idx;
    };
    std::vector<Clause> clauses;
    {
        Query q(db);
        // StrComp with mode 0 compares binary, so names that differ only in case stay apart.
        q.setSql(fmt::format("SELECT * FROM {} WHERE StrComp(Module_Comp_Name, :n, 0) = 0",
                             Table(module, "_Module_Comp_Module")));
        q.paramByName("n").setValue(name);
        q.open();
        for (q.first(); !q.eof(); q.next())
            clauses.push_back({StrField(q, "Module_Name"), StrField(q, "Mandatory_Group"), IntField(q, "Idx")});
    }
    w.put("Modules:\n", Colour::Navy);
    int m = 0;
    for (const Clause& c : clauses) {
        ++m;
        w.put(fmt::format("\t{}.Modules name:\t{}\n\tMand. groups:\n", m, c.module), Colour::Black);
        const auto groups = SplitItems(c.groups);
        for (size_t g = 0; g < groups.size(); ++g) {
            w.put(fmt::format("\t{}.", g + 1), Colour::Highlight);
            w.put(groups[g], Colour::Green);
            w.end(Colour::Green);
        }
        // Idx links a clause to its components, and their numbering starts at 1 again for each
        // clause.
        Query q(db);
        q.setSql(fmt::format("SELECT * FROM {} WHERE Idx = :i", Table(module, "_Module_Comp_Component")));
        q.paramByName("i").setValue(plat::db::Value(static_cast<std::int64_t>(c.idx)));
        q.open();
        int n = 0;
        for (q.first(); !q.eof(); q.next()) {
            ++n;
            // Type 0 is a group and any other value an object, but the minimum access line is
            // written for type 1 alone.
            const bool object = IntField(q, "Type") != 0;
            w.put("\tComponents:\n", Colour::Black);
            w.put(fmt::format("\t{}. Type: ", n), Colour::Highlight);
            w.put(object ? "Object\n" : "Group\n", Colour::Grey);
            w.put(object ? "\tObject:" : "\tGroup:", Colour::Highlight);
            w.put(StrField(q, "Component_Name") + "\n", Colour::Grey);
            if (IntField(q, "Type") == 1) {
                w.put("\tMin access: ", Colour::Highlight);
                w.put(StrField(q, "MinAccess") + "\n", Colour::Grey);
            }
            w.put("\tDescription:\n", Colour::Highlight);
            for (const auto& l : SplitLines(StrField(q, "Description")))
                w.put("\t" + l + "\n", Colour::Black);
        }
        w.end();
    }
}

void ModuleIdentity(const std::string& description, const std::string& ref, Writer& w)
{
    const auto lines = SplitLines(description);
    size_t sep[4] = {0, 0, 0, 0};
    int found = 0;
    for (size_t i = 0; i < lines.size() && found < 4; ++i)
        if (lines[i] == kSeparator)
            sep[found++] = i;
    // Writes the lines from `from` up to but not including `to` under a caption, which begins on a
    // new line. With lead each line gets a tab of its own; the date needs none, as its caption
    // already ends in one.
    auto section = [&](const char* cap, bool tab, size_t from, size_t to, Colour c, bool lead) {
        w.end(Colour::Navy);
        w.put(cap, Colour::Navy);
        for (size_t i = from; i < to && i < lines.size(); ++i) {
            // The description runs to the last line, so a further separator can fall inside it. It
            // shows as an empty line instead of its raw text.
            if (lines[i] == kSeparator) {
                w.put("\t", c);
                w.end(c);
                continue;
            }
            w.put((lead ? "\t" : "") + std::string(plat::trimmedLeft(lines[i], kBlanks)), c);
            w.end(c);
        }
        (void)tab;
    };
    section("Last updated\t", true, 0, sep[0], Colour::Olive, false);
    section("Organization", false, sep[0] + 1, sep[1], Colour::Olive, true);
    section("Contact info", false, sep[1] + 1, sep[2], Colour::Olive, true);
    section("Description", false, sep[2] + 1, lines.size(), Colour::Teal, true);

    const auto refs = SplitLines(ref);
    int r = 0;
    // Lines before the first separator are passed over. A separator opens a revision: the next
    // line is its date and the lines up to the following separator are its description. For
    // separator, date, text, separator the second revision begins at index 3.
    for (size_t i = 0; i < refs.size();) {
        if (refs[i] != kSeparator) {
            ++i;
            continue;
        }
        ++r;
        w.put(fmt::format("Revision {}:\n     Date\t", r), Colour::Navy);
        // A separator on the last line has no date after it, so an empty text is written instead
        // of reading past the end.
        w.put(i + 1 < refs.size() ? refs[i + 1] : std::string(), Colour::Olive);
        w.put("\n     Descriptiion", Colour::Navy);
        size_t j = i + 2;
        for (; j < refs.size() && refs[j] != kSeparator; ++j) {
            w.put("\t" + std::string(plat::trimmedLeft(refs[j], kBlanks)), Colour::Teal);
            w.end(Colour::Teal);
        }
        w.end(Colour::Teal);
        // j is at least i + 2, so the loop moves on even when a revision has no description.
        i = j;
    }
}

// Describes a node of the OID tree. It reads the object's row, looks at its direct children, sets
// the pane's flags, then writes the fields that suit the kind of node. The order of the writes is
// the layout of the pane, and the kinds overlap: a compliance statement also counts as an object.
void ObjectView(plat::db::Database& db, const std::string& module, const std::string& label,
                const std::string& parentText, Pane& pane)
{
    Writer w{pane};
    const std::string table = Table(module);
    std::string oid, moduleName, composed, sequence, index, description, ref, nodeLabel;
    int code = 0, access = 0, status = 0;
    {
        Query q(db);
        q.setSql(fmt::format("SELECT * FROM {} WHERE StrComp(Label, :l, 0) = 0", table));
        q.paramByName("l").setValue(label);
        q.open();
        q.first();
        if (!q.eof()) {
            nodeLabel = StrField(q, "Label");
            oid = StrField(q, "OID");
            code = IntField(q, "Mib_Syntax");
            moduleName = StrField(q, "MIB_Module_Name");
            composed = StrField(q, "Composed_Syntax");
            access = IntField(q, "Access");
            status = IntField(q, "Status");
            sequence = StrField(q, "Sequence_Clause");
            index = StrField(q, "Index_Clause");
            description = StrField(q, "Description");
            ref = StrField(q, "ref");
        }
    }
    // Shown as the first child of a leaf, and used by BaseSyntaxText to name the row type of a
    // table.
    std::string firstChild = "None";
    bool infoFromChildren = false;
    {
        Query q(db);
        q.setSql(fmt::format("SELECT Label, Mib_Syntax FROM {} WHERE Parent_OID = :o", table));
        q.paramByName("o").setValue(oid);
        q.open();
        q.first();
        if (!q.eof())
            firstChild = StrField(q, "Label");
        // Starts at the row just read for the first child and stops at the first child with a
        // syntax of its own. Plain OID nodes, tables and table rows do not count, so a node
        // holding nothing but tables leaves infoFromChildren false.
        for (; !q.eof(); q.next()) {
            const int c = IntField(q, "Mib_Syntax");
            if (c != mibdb::synObjectIdentifier && c != mibdb::synSequenceOf && c != mibdb::synSequence &&
                c != mibdb::kSyntaxNone) {
                infoFromChildren = true;
                break;
            }
        }
    }
    // Tables and their rows offer both info and the table view. A plain OID node offers info only
    // if a direct child carries a value or definition, and every other kind offers info alone.
    pane.info = pane.tableView = false;
    if (code == mibdb::synSequenceOf || code == mibdb::synSequence)
        pane.info = pane.tableView = true;
    else if (code == mibdb::kSyntaxNone)
        pane.info = infoFromChildren;
    else
        pane.info = true;
    pane.selectedImage = ImageOfCode(code);

    const bool group = code == mibdb::kSyntaxObjectGroup || code == mibdb::kSyntaxNotificationGroup;
    const bool compliance = code == mibdb::kSyntaxModuleCompliance;
    const bool notification = code == mibdb::kSyntaxNotification;
    const bool object = !group && !notification; // objects and compliance statements

    std::string compStatus, compDescription;
    // The status and description of a compliance statement come from the "_Module_Comp" table and
    // are shown in place of those in the object's row.
    if (compliance) {
        Query q(db);
        q.setSql(
            fmt::format("SELECT * FROM {} WHERE StrComp(Module_Comp_Name, :n, 0) = 0", Table(module, "_Module_Comp")));
        q.paramByName("n").setValue(label);
        q.open();
        q.first();
        if (!q.eof()) {
            compStatus = StrField(q, "Status");
            compDescription = StrField(q, "Description");
        }
    }

    w.field("Object name", nodeLabel);
    w.field("Object ID", oid);
    w.field("Module", moduleName);
    w.end();
    w.field("Base syntax", BaseSyntaxText(code, firstChild));
    if (object) {
        if (!composed.empty())
            w.field("Composed syntax", composed);
        w.field("Access", AccessText(access));
        w.field("Status", compliance ? compStatus : StatusText(status));
    }
    if (compliance)
        ComplianceModules(db, module, label, w);
    // The sequence clause serves several kinds of node: named values for an integer or octet
    // string, columns for a table, members for a group. It is split once here and read according
    // to the code below.
    const auto seqLines = SplitLines(sequence);
    if (object && (code == mibdb::synINTEGER || code == mibdb::synOctetString) && !seqLines.empty())
        w.numbered("Value list", seqLines, " : ");
    if (object && code == mibdb::synSequenceOf)
        w.numbered("Sequence", seqLines, ":");
    if (object && code == mibdb::synSequence) {
        // The index clause is a semicolon list. "ifIndex - INTEGER; ifType" yields two items, and
        // the first is cut to "ifIndex" before it is written. An empty clause is shown as the
        // single item "INTEGER".
        auto items = SplitItems(index);
        if (items.empty())
            items.push_back("INTEGER");
        // An item "name - syntax" shows its name alone.
        for (std::string& it : items)
            if (const size_t dash = it.find(" - "); it.size() > 3 && dash != std::string::npos)
                it.resize(dash);
        w.numbered("Index", items, ".");
    }
    if (!compliance) {
        w.end();
        w.put("Parent node\t", Colour::Navy);
        w.put(parentText, Colour::Black);
        w.end();
    }
    if (object && !compliance)
        w.field("First child", firstChild);
    if (group) {
        w.put(code == mibdb::kSyntaxObjectGroup ? "Objects:" : "Notifications:", Colour::Navy);
        int n = 0;
        for (const auto& l : seqLines)
            w.put(fmt::format("\t{}.{}\n", ++n, l), Colour::Highlight);
    }
    // A notification keeps its object list and its description in the "_Trap" table. The
    // description read there replaces the one from the object's row, and becomes empty when no row
    // is found.
    if (notification) {
        Query q(db);
        q.setSql(
            fmt::format("SELECT * FROM {} WHERE StrComp(Name, :n, 0) = 0 AND Version = 2", Table(module, "_Trap")));
        q.paramByName("n").setValue(label);
        q.open();
        q.first();
        if (!q.eof())
            w.listField("Objects:", StrField(q, "Size_List"));
        Query d(db);
        d.setSql(fmt::format("SELECT * FROM {} WHERE StrComp(Name, :n, 0) = 0 AND Type = 0", Table(module, "_Trap")));
        d.paramByName("n").setValue(label);
        d.open();
        d.first();
        description = d.eof() ? std::string() : StrField(d, "Description");
    }
    // A plain OID node ends here without a description caption, and a module identity goes to its
    // own layout because its description holds several sections.
    if (code == mibdb::kSyntaxNone)
        return;
    if (code == mibdb::kSyntaxModuleIdentity) {
        ModuleIdentity(description, ref, w);
        return;
    }
    w.description(compliance ? compDescription : description, true);
}

// Describes an entry under one of the three definition roots. The type is 0 for a trap, 1 for a
// type assignment and 2 for a textual convention; it also indexes the placeholder texts, so no
// other value may be passed. A name without a row leaves the pane empty.
void DefinitionView(plat::db::Database& db, const std::string& module, const std::string& name, int type, Pane& pane)
{
    Writer w{pane};
    static const char* const placeholders[] = {"No Traps", "No Type Assignments", "No Textual Conventions"};
    // These texts must equal the placeholders that LoadModuleTree hands to Definitions, otherwise
    // the placeholder would be looked up as a name.
    if (name == placeholders[type]) {
        w.put("No information\t", Colour::Navy);
        w.end(Colour::Navy);
        return;
    }
    Query q(db);
    q.setSql(fmt::format("SELECT * FROM {} WHERE StrComp(Name, :n, 0) = 0 AND Type = :t", Table(module, "_Trap")));
    q.paramByName("n").setValue(name);
    q.paramByName("t").setValue(plat::db::Value(static_cast<std::int64_t>(type)));
    q.open();
    q.first();
    if (q.eof())
        return;
    w.field(type == 0 ? "Trap name" : "Name", StrField(q, "Name"));
    w.field("Type", type == 0 ? "Trap type" : type == 1 ? "Type assignments" : "Textual convention");
    w.field("Module", StrField(q, "MIB_Module_Name"));
    if (type == 0) {
        w.end();
        w.field("Enterprise", StrField(q, "Enterprise"));
        w.field("Number", std::to_string(IntField(q, "Number")));
        w.end();
        w.listField("Variables", StrField(q, "Size_List"));
        w.description(StrField(q, "Description"), false);
        return;
    }
    w.field("Base syntax", DefinitionSyntaxName(IntField(q, "Base_Syntax")));
    w.field("Composed syntax", DefinitionSyntaxName(IntField(q, "Composed_Syntax")));
    // A type assignment ends with its two syntaxes; the fields below are written for textual
    // conventions only.
    if (type == 1)
        return;
    // The status text depends on the stored value and on whether the module is a base module, and
    // the line is left out when that text is empty.
    if (const std::string status = mibdb::ConventionStatusText(StrField(q, "Status"), mibdb::IsBaseModuleName(module));
        !status.empty())
        w.field("Status", status);
    w.listField("Size list", StrField(q, "Size_List"));
    if (const std::string hint = StrField(q, "Display_Hint"); !hint.empty())
        w.field("Display hint", hint);
    w.description(StrField(q, "Description"), false);
}

} // namespace

// Splits at "\n" and drops one "\r" before it, so both kinds of line end work. Empty lines inside
// the text are kept, but a final line end adds none: "a\n\nb\r\n" gives "a", "" and "b". An empty
// text gives no lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t cut = text.find('\n', start);
        if (cut == std::string::npos)
            cut = text.size();
        std::string line = text.substr(start, cut - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = cut + 1;
    }
    return lines;
}

// These modules define macros or textual conventions and no OID nodes of their own. The names are
// compared exactly, case included.
bool HasNoTree(const std::string& m)
{
    for (const char* n : {"RFC-1212", "RFC-1215", "RFC1212-MIB", "RFC1215-MIB", "SNMPv2-CONF", "SNMPv2-TC"})
        if (m == n)
            return true;
    return false;
}

// Picks the tree image from a syntax code. Codes without a case of their own, such as those of
// ordinary scalars and columns, share the object image.
int ImageOfCode(int code)
{
    switch (code) {
    case mibdb::synSequenceOf: return ImgTable;
    case mibdb::synSequence: return ImgRow;
    case mibdb::kSyntaxNone: return ImgObjectId;
    case mibdb::kSyntaxModuleIdentity: return ImgModuleIdentity;
    case mibdb::kSyntaxObjectGroup: return ImgObjectGroup;
    case mibdb::kSyntaxNotificationGroup: return ImgNotificationGroup;
    case mibdb::kSyntaxModuleCompliance: return ImgCompliance;
    case mibdb::kSyntaxNotification: return ImgTrap;
    default: return ImgObject;
    }
}

// The code is the index into the table, so the order of the names has to follow the code values. A
// table is answered before the lookup because its text needs the first child, as in "Sequence Of
// ifEntry". A code outside the range gives an empty text.
std::string BaseSyntaxText(int code, const std::string& firstChild)
{
    static const char* const names[] = {"Integer",
                                        "Bit String",
                                        "Octet String",
                                        "Object Identifier",
                                        "Network Address",
                                        "IP Address",
                                        "Counter",
                                        "Gauge",
                                        "TimeTicks",
                                        "Opaque",
                                        "NSAP Address",
                                        "Counter64",
                                        "UInteger32",
                                        "",
                                        "",
                                        "Sequence",
                                        "Object Identifier",
                                        "Module Identity",
                                        "Object Group",
                                        "Notification Group",
                                        "Module Compliance",
                                        "Notification Type"};
    if (code == mibdb::synSequenceOf)
        return "Sequence Of " + firstChild;
    if (code < mibdb::synINTEGER || code > mibdb::kSyntaxNotification)
        return {};
    return names[code];
}

// Indexed by the code like the syntax names; the range check comes first, so an unknown code gives
// an empty text.
std::string AccessText(int code)
{
    static const char* const names[] = {
        "Not_Accessible", "Accessible_For_Notify", "Read-Only", "Read-Write", "Write-Only", "Read-Create"};
    return code >= mibdb::kAccessNotAccessible && code <= mibdb::kAccessReadCreate ? names[code] : "";
}

std::string StatusText(int code)
{
    static const char* const names[] = {"Mandatory", "Optional", "Obsolete", "Deprecated", "Current"};
    return code >= mibdb::kStatusMandatory && code <= mibdb::kStatusCurrent ? names[code] : "";
}

// Covers the codes up to SEQUENCE only and spells several names differently from BaseSyntaxText,
// so the two tables cannot stand in for each other.
std::string DefinitionSyntaxName(int code)
{
    static const char* const names[] = {"INTEGER",         "BIT_STRING", "OCTET STRING", "OBJECT IDENTIFIER",
                                        "NETWORK ADDRESS", "IpAddress",  "COUNTER",      "GAUGE",
                                        "TimeTicks",       "Opaque",     "NsapAddress",  "Counter64",
                                        "UInteger32",      "BITS",       "SEQUENCE OF",  "SEQUENCE"};
    return code >= mibdb::synINTEGER && code <= mibdb::synSequence ? names[code] : "";
}

std::string Pane::plainText() const
{
    std::string s;
    for (const Run& r : runs)
        s += r.text;
    return s;
}

// Rebuilds the four roots in a fixed order: the OID tree, traps, type assignments and textual
// conventions. With treeFlag 0 the first root gets a placeholder and the object table is not read.
// The result is the number of rows in that table, including rows that have no place in the tree,
// or 0 without a tree.
int LoadModuleTree(plat::db::Database& db, const std::string& module, int treeFlag, std::vector<Node>& roots)
{
    roots.assign(4, Node{});
    roots[0].text = kRootMibTree;
    if (treeFlag)
        roots[0].image = ImgRoot;
    else
        roots[0].children.push_back({"No MIB tree node", ImgPlaceholder, ImgPlaceholder, -1, {}});
    roots[1] = {kRootTraps, ImgRoot, ImgNone, -1, {}};
    roots[2] = {kRootTypes, ImgRoot, ImgNone, -1, {}};
    roots[3] = {kRootTcs, ImgRoot, ImgNone, -1, {}};
    // Only version 1 traps are listed here. ObjectView looks up the version 2 rows for the
    // notifications, which are nodes of the OID tree.
    Definitions(db, module, roots[1], "Type = 0 AND Version = 1", ImgTrap, "No Traps");
    Definitions(db, module, roots[2], "Type = 1", ImgTypeAssignment, "No Type Assignments");
    Definitions(db, module, roots[3], "Type = 2", ImgTextualConvention, "No Textual Conventions");
    if (!treeFlag)
        return 0;

    const OidRows rows(db, Table(module));
    // Sized before the subtrees are built, so the nodes handed to BuildSubtree do not move while
    // it holds pointers to them.
    roots[0].children.resize(rows.tops().size());
    for (size_t i = 0; i < rows.tops().size(); ++i) {
        const OidRows::Row& top = rows.row(rows.tops()[i]);
        // A top node gets its label only; its code and images keep the defaults of Node, unlike
        // the nodes BuildSubtree fills.
        roots[0].children[i].text = top.label;
        BuildSubtree(rows, roots[0].children[i], top.oid);
    }
    return rows.count();
}

// Chooses the view by the parent's caption, since a node's own text does not tell a trap from an
// object. Roots get a fixed line, and the placeholder of an absent OID tree gives an empty pane.
// Any parent other than the three definition roots leads to ObjectView, so nodes at every depth of
// the OID tree end up there.
Pane DescribeNode(plat::db::Database& db, const std::string& module, const std::string& text,
                  const std::string& parentText, bool isRoot)
{
    Pane pane;
    if (isRoot) {
        Writer{pane}.put("No information\n", Colour::Navy);
        return pane;
    }
    if (parentText == kRootMibTree && text == "No MIB tree node")
        return pane;
    if (parentText == kRootTraps)
        DefinitionView(db, module, text, 0, pane);
    else if (parentText == kRootTypes)
        DefinitionView(db, module, text, 1, pane);
    else if (parentText == kRootTcs)
        DefinitionView(db, module, text, 2, pane);
    else
        ObjectView(db, module, text, parentText, pane);
    return pane;
}

} // namespace mibtree
