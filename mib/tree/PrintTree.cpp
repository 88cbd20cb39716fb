/*
 * Records a tree view as pages of text and line operations, then replays them on the printer.
 * Print walks the roots and PrintNode recurses through their children; both move the shared y_
 * down and fill current_, which is appended to pages_ when a page is full. Painting starts only
 * once recording has ended, because the footer needs the total page count.
 */
#include "PrintTree.h"

#include <plat/Dialogs.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace mibtree {

int TPrintTree::TextHeight(const std::string&) const
{
    return QFontMetrics(font_).height();
}

void TPrintTree::NewPage()
{
    current_.clear();
}

void TPrintTree::Line(int x1, int y1, int x2, int y2)
{
    current_.push_back({false, x1, y1, x2, y2, {}});
}

void TPrintTree::Play(QPainter& p, const Page& page) const
{
    p.setFont(font_);
    p.setPen(QPen(Qt::black, 1, PenStyle));
    p.setBrush(Qt::NoBrush);
    for (const Op& op : page) {
        if (op.text)
            p.drawText(QRect(op.x1, op.y1, 1 << 20, 1 << 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       plat::toQ(op.s));
        else
            p.drawLine(op.x1, op.y1, op.x2, op.y2);
    }
}

// Places the node at y_, then its subtree; lineTop is where the connector to its first child
// starts. The row is recorded before the page test, so the test decides only where the next row
// goes. With a page height of 7000, a bottom margin of 200 and h 100, a row at 6700 is followed by
// one at 6800, a row at 6701 by a new page.
void TPrintTree::PrintNode(plat::TreeNode* node, int x, int lineTop)
{
    current_.push_back({true, x, y_, 0, 0, node->text()});
    const int h = TextHeight(node->text());
    if (pageHeight_ - bottomMargin_ - h < y_) {
        if (PrintLine)
            Line(LeftMargin, topMargin_, LeftMargin, pageHeight_ - bottomMargin_);
        pages_.push_back(std::move(current_));
        // A moved-from vector has no guaranteed content, so it is cleared before reuse.
        NewPage();
        y_ = topMargin_;
    } else {
        y_ += h;
    }
    if (!node->hasChildren())
        return;
    const int lineX = x + LineIndent;
    const int childX = x + TextIndent;
    for (int i = 0; i < node->count(); ++i) {
        plat::TreeNode* c = node->item(i);
        const int hc = TextHeight(c->text());
        const int m = y_ + hc / 2;
        // After a page break y_ is back at the top, above lineTop, so the connector restarts at
        // the top margin.
        if (m < lineTop)
            lineTop = topMargin_;
        if (PrintLine) {
            Line(lineX, lineTop, lineX, m);
            Line(lineX, m, childX, m);
        }
        PrintNode(c, childX, y_ + hc);
    }
}

void TPrintTree::Print()
{
    if (!TreeSource) {
        plat::ShowMessage("Please assign Treeview source to print!");
        return;
    }
    pages_.clear();
    // The tree's font at PrintRatio times its point size, measured as on the screen, is placed in
    // page pixels PrintRatio times finer than the screen's: on paper the text has the tree's size.
    font_ = TreeSource->font();
    const double dpi = plat::Printer::screenDpi();
    const double points = std::round(plat::Printer::pageFont(font_).pointSizeF());
    // 11 points at 96 dpi and ratio 7 give 11 * 7 * 96 / 72 = 102.67, so 103 pixels. Qt accepts
    // only sizes above 0, hence the minimum of 1.
    font_.setPixelSize(std::max(1, static_cast<int>(std::lround(points * PrintRatio * dpi / 72.0))));
    printer_.setScreenPixelRatio(PrintRatio);
    pageWidth_ = printer_.pageWidth();
    pageHeight_ = printer_.pageHeight();

    y_ = topMargin_;
    NewPage();
    for (int i = 0; i < TreeSource->topLevelItemCount(); ++i) {
        plat::TreeNode* root = TreeSource->nodeOf(TreeSource->topLevelItem(i));
        const int h = TextHeight(root->text());
        const int m = y_ + h / 2;
        if (PrintLine) {
            Line(LeftMargin, topMargin_, LeftMargin, m);
            Line(LeftMargin, m, LeftMargin + rootStub_, m);
        }
        PrintNode(root, LeftMargin + rootStub_, y_ + h);
    }
    pages_.push_back(std::move(current_));
    NewPage();

    if (!printer_.beginDoc()) {
        pages_.clear();
        return;
    }
    QPainter& p = printer_.canvas();
    const int n = static_cast<int>(pages_.size());
    for (int i = 0; i < n; ++i) {
        // Play goes first: it sets the font and pen that the header and footer are drawn with.
        Play(p, pages_[i]);
        p.drawText(QRect(0, 0, pageWidth_, 150), Qt::AlignHCenter | Qt::AlignTop, plat::toQ(Header));
        const std::string footer = PrintPageNum ? Footer + std::to_string(n) + "-" + std::to_string(i + 1) : Footer;
        p.drawText(QRect(0, pageHeight_ - 150, pageWidth_, 150), Qt::AlignHCenter | Qt::AlignTop, plat::toQ(footer));
        if (i + 1 < n)
            printer_.newPage();
    }
    printer_.endDoc();
    pages_.clear();
}

} // namespace mibtree
