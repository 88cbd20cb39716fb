/*
 * Turns a resolved OID tree into stored names, size figures and dotted text. AssignNodeNames runs
 * its passes in a fixed order, because they share the `code` field of the interned names as a
 * scratch counter: first to find shared names, then to number repeated output names. The text
 * functions climb parent links and stop at the node flagged nfRoot.
 */
#include "OidTree.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace mibc {
namespace {

// Preorder over the whole tree, root first, children in arc order; iterative so deep trees are fine.
template <class F>
void Preorder(SmiNode* root, F&& visit)
{
    std::vector<SmiNode*> stack{root};
    while (!stack.empty()) {
        SmiNode* n = stack.back();
        stack.pop_back();
        visit(n);
        // The children go on the stack last to first, so that the first is visited next.
        const size_t first = stack.size();
        for (SmiNode* ch = n->child; ch; ch = ch->next)
            stack.push_back(ch);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }
}

// Postorder: for each node its children first, in arc order, then the node; the root last.
template <class F>
void Postorder(SmiNode* root, F&& visit)
{
    struct Frame {
        SmiNode* node;
        SmiNode* nextChild;
    };
    std::vector<Frame> stack{{root, root->child}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.nextChild) {
            SmiNode* ch = f.nextChild;
            // The frame moves on before the push, because push_back may reallocate the stack and
            // leave f dangling.
            f.nextChild = ch->next;
            stack.push_back({ch, ch->child});
            continue;
        }
        // The node is copied out first, because pop_back destroys the frame that f refers to.
        SmiNode* n = f.node;
        stack.pop_back();
        visit(n);
    }
}

uint32_t g_unnamedCounter = 0;

// The name of the nearest named node at or above a node, for messages.
std::string NearestName(const SmiNode* node, const SmiName* empty)
{
    for (const SmiNode* n = node; n; n = n->parent)
        if (n->name && n->name != empty && !n->name->text.empty())
            return n->name->text;
    return {};
}

// Counts decimal characters without building the text: 0 gives 1, 311 gives 3.
size_t Digits(uint32_t v)
{
    return fmt::formatted_size("{}", v);
}

} // namespace

int OidLength(const SmiNode* node)
{
    int length = 0;
    // The limit also ends the walk when parent links form a loop; it then stops with length at
    // 129.
    for (const SmiNode* n = node; n && !(n->flags & nfRoot) && length <= kMaxOidLength; n = n->parent)
        ++length;
    return length;
}

void AssignNodeNames(Compiler& c)
{
    SmiNode* root = c.root();
    SmiName* empty = c.wk.empty;
    {
        std::vector<std::pair<SmiNode*, int>> stack;
        for (SmiNode* n = root->child; n; n = n->next)
            stack.emplace_back(n, 1);
        while (!stack.empty()) {
            auto [n, depth] = stack.back();
            stack.pop_back();
            // Arcs directly below the root have depth 1, so depth 128 passes and 129 is refused.
            if (depth > kMaxOidLength)
                c.SmiErrorHere({"The OBJECT IDENTIFIER value of \"", NearestName(n, empty), "\" has more than ",
                                std::to_string(kMaxOidLength), " sub-identifiers."});
            for (SmiNode* ch = n->child; ch; ch = ch->next)
                stack.emplace_back(ch, depth + 1);
        }
    }
    for (SmiNode* n = root->child; n; n = n->next) {
        if (!n->child || (n->name && n->name != empty))
            continue;
        if (n->arc == 0)
            n->name = c.InternName("ccitt");
        else if (n->arc == 2)
            n->name = c.InternName("joint-iso-ccitt");
        else if (n->arc == 1)
            c.SmiErrorHere({"internal compiler error #8"});
    }
    // Null and empty names share one counter, so two unnamed nodes count as sharing a name too.
    auto nameOf = [&](SmiNode* n) { return n->name ? n->name : empty; };
    // Several nodes can point to one name, so zeroing, counting and flagging are separate full
    // passes; merged, a later reset would wipe an earlier count.
    Preorder(root, [&](SmiNode* n) { nameOf(n)->code = 0; });
    Preorder(root, [&](SmiNode* n) { ++nameOf(n)->code; });
    Preorder(root, [&](SmiNode* n) {
        if (nameOf(n)->code > 1)
            n->flags |= nfNameShared;
    });
    Preorder(root, [&](SmiNode* n) {
        SmiName* name = nameOf(n);
        if (name == empty || name->text.empty()) {
            n->outputName = c.InternName(fmt::format("unnamed_{}", ++g_unnamedCounter));
        } else if (name->text.find('-') != std::string::npos) {
            std::string copy = name->text;
            for (char& ch : copy)
                if (ch == '-')
                    ch = '_';
            n->outputName = c.InternName(copy);
        } else {
            n->outputName = name;
        }
        // Clears the count for the suffix pass. For a name used unchanged this wipes the tally
        // above, which nfNameShared has already recorded.
        n->outputName->code = 0;
    });
    c.unnamedCounter = g_unnamedCounter;
    Postorder(root, [&](SmiNode* n) {
        SmiName* out = n->outputName;
        // Children count first: when only a parent and its child are called foo, the child keeps
        // foo and the parent becomes foo_2.
        ++out->code;
        if (out->code > 1)
            n->outputName = c.InternName(fmt::format("{}_{}", out->text, out->code));
    });
}

uint32_t UnnamedNodeCounter()
{
    return g_unnamedCounter;
}

TreeMeasure MeasureTree(Compiler& c, size_t step)
{
    TreeMeasure m;
    struct Item {
        SmiNode* node;
        size_t width;
    };
    std::vector<Item> stack;
    for (SmiNode* n = c.root()->child; n; n = n->next)
        stack.push_back({n, Digits(n->arc)});
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        m.maxWidth = std::max(m.maxWidth, it.width);
        if (it.node->name)
            m.maxName = std::max(m.maxName, it.node->name->text.size());
        // With step 1, the path 1.3.6 measures 1, then 1+1+1 = 3, then 3+1+1 = 5.
        for (SmiNode* ch = it.node->child; ch; ch = ch->next)
            stack.push_back({ch, it.width + step + Digits(ch->arc)});
    }
    return m;
}

std::string DottedOid(const SmiNode* node)
{
    std::vector<uint32_t> arcs;
    // Arcs are collected leaf first and read backwards below; the root itself gives an empty
    // string.
    for (const SmiNode* n = node; n && !(n->flags & nfRoot); n = n->parent)
        arcs.push_back(n->arc);
    std::string out;
    for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) {
        if (!out.empty())
            out += '.';
        out += fmt::format("{}", *it);
    }
    return out;
}

std::string ParentOidText(const std::string& oid)
{
    const size_t dot = oid.rfind('.');
    return dot == std::string::npos ? std::string() : oid.substr(0, dot);
}

} // namespace mibc
