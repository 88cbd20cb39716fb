#pragma once
// A stored module read back as the MIB tree window shows it, without widgets: the four roots with
// their nodes, and the property pane of a node as coloured text runs. The MIB compiler's tree window
// and the MIB browser both draw from this.
#include <plat/db/Database.h>

#include <string>
#include <vector>

namespace mibtree {

// Node images, by index in the tree's image list.
enum Image : int {
    ImgObjectId = 0,
    ImgRow = 1,
    ImgObject = 2,
    ImgTable = 3,
    ImgRoot = 4,
    ImgTrap = 5,
    ImgTypeAssignment = 6,
    ImgTextualConvention = 7,
    ImgPlaceholder = 8,
    ImgModuleIdentity = 9,
    ImgObjectGroup = 10,
    ImgNotificationGroup = 11,
    ImgCompliance = 12,
    ImgNone = -1
};

inline constexpr const char* kRootMibTree = "MIB Tree";
inline constexpr const char* kRootTraps = "SNMPv1 Traps";
inline constexpr const char* kRootTypes = "Type Assignments";
inline constexpr const char* kRootTcs = "Textual Conventions";

struct Node {
    std::string text;
    int image = ImgNone; // normal image; ImgNone: none set
    int selectedImage = ImgNone;
    int code = -1; // Mib_Syntax of an OID node's row, -1 otherwise
    std::vector<Node> children;
};

// Modules without an object tree of their own (their windows show "No MIB tree node").
bool HasNoTree(const std::string& module);

// The image of an OID node by its syntax code.
int ImageOfCode(int code);

// Builds the four roots of module `module` into `roots` and returns the number of rows of its
// object table (0 with treeFlag 0, where the OID tree is left out). The object table is read in
// one pass and the tree made from it in memory, so the time grows with the module's rows alone.
// Children come in stored row order and are found by the OID of their parent's row (compared as
// the table compares its texts, ASCII letters without regard to case); an OID met twice on one
// path is not followed again. Throws plat::db::DbError on database failures, `roots` then holding
// what was read until then.
int LoadModuleTree(plat::db::Database& db, const std::string& module, int treeFlag, std::vector<Node>& roots);

// ---- the property pane ----
enum class Colour { Navy, Black, Highlight, Green, Teal, Olive, Grey };
struct Run {
    std::string text;
    Colour colour;
};

struct Pane {
    std::vector<Run> runs;
    bool info = false;           // Info command enabled
    bool tableView = false;      // Table View command enabled
    int selectedImage = ImgNone; // an OID node's selected image by its row's code
    std::string plainText() const;
};

// Where a node stands: its text, its parent's text (empty for a root).
Pane DescribeNode(plat::db::Database& db, const std::string& module, const std::string& text,
                  const std::string& parentText, bool isRoot);

// Names used by the views (exposed for the browser).
std::string BaseSyntaxText(int code, const std::string& firstChild);
std::string AccessText(int code);
std::string StatusText(int code);
std::string DefinitionSyntaxName(int code);

std::vector<std::string> SplitLines(const std::string& text);

} // namespace mibtree
