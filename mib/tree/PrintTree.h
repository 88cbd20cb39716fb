#pragma once
// Prints a whole tree view as an indented outline with connector lines, page by page, with a
// header and a footer ("<pages>-<page>" after the footer text) on every page. The outline is
// recorded page by page first and printed afterwards; text is measured at screen resolution and
// placed in page pixels PrintRatio times finer than the screen's, so PrintRatio scales the tree's
// font up for the page and the text prints at the tree's size.
#include <plat/Printer.h>

#include <QFont>
#include <QPen>

#include <memory>
#include <string>
#include <vector>

class QPainter;
namespace plat {
class TreeView;
class TreeNode;
} // namespace plat

namespace mibtree {

class TPrintTree {
public:
    TPrintTree() = default;
    TPrintTree(const TPrintTree&) = delete;
    TPrintTree& operator=(const TPrintTree&) = delete;

    plat::TreeView* TreeSource = nullptr;
    int LineIndent = 100;
    int TextIndent = 300;
    std::string Header;
    std::string Footer;
    bool PrintLine = true;
    bool PrintPageNum = true;
    int PrintRatio = 7;
    int LeftMargin = 0;
    Qt::PenStyle PenStyle = Qt::DotLine;

    // The printer the print dialog sets up and Print prints on.
    plat::Printer& printer() { return printer_; }
    // Without TreeSource: "Please assign Treeview source to print!" and nothing else.
    void Print();

private:
    struct Op {
        bool text;
        int x1, y1, x2, y2;
        std::string s;
    };
    using Page = std::vector<Op>;
    void NewPage();
    void Line(int x1, int y1, int x2, int y2);
    int TextHeight(const std::string& s) const;
    void PrintNode(plat::TreeNode* node, int x, int lineTop);
    void Play(QPainter& p, const Page& page) const;

    plat::Printer printer_;
    QFont font_;
    std::vector<Page> pages_;
    Page current_;
    int y_ = 200;
    int rootStub_ = 50;
    int bottomMargin_ = 200;
    int topMargin_ = 200;
    int pageHeight_ = 0;
    int pageWidth_ = 0;
};

} // namespace mibtree
