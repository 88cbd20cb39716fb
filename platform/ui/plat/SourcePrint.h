#pragma once
// The print engine of a source editor and its preview pane. The engine takes the editor's lines,
// tab width and font when it is bound (later changes of the editor do not reach it), lays them out
// on pages with margins in millimetres, long lines wrapped, optionally with line numbers, and prints
// all pages through plat::Printer. The preview shows the same pages one at a time.
//
// Layout is done once per page size in points (1/72 inch), so the preview and the printout break
// pages at the same lines whatever the resolution of the device.
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QPainter;

namespace plat {

class Printer;
class SourceEdit;

struct SourcePrintMargins {
    double left = 25, right = 15, top = 25, bottom = 25; // millimetres from the paper's edges to the text
    double header = 15, footer = 15;                     // millimetres from the edges to the header and footer
};

class SourcePrint {
public:
    SourcePrint();

    // Takes the editor's lines, tab width and font as they are now.
    void bind(const SourceEdit& editor);
    void setLines(QStringList lines)
    {
        lines_ = std::move(lines);
        layoutFor_ = {};
    }
    void setFont(const QFont& font)
    {
        font_ = font;
        layoutFor_ = {};
    }
    const QFont& font() const { return font_; }
    void setTabWidth(int chars)
    {
        tabWidth_ = chars;
        layoutFor_ = {};
    }
    void setLineNumbers(bool on)
    {
        lineNumbers_ = on;
        layoutFor_ = {};
    }
    bool lineNumbers() const { return lineNumbers_; }
    SourcePrintMargins margins;
    QColor background = Qt::white;
    std::string title;

    // Pages for a paper of this size in points (at least one, an empty text gives one empty page).
    int pageCount(const QSizeF& paperPoints);
    // Paints page `index` (0-based) on a painter whose device has `dpi` dots per inch, the paper's
    // top left at the device's origin.
    void paintPage(QPainter& painter, int index, const QSizeF& paperPoints, double dpi);
    // Prints every page; false when the printer cannot be opened.
    bool print(Printer& printer);

private:
    struct Row {
        int line; // 1-based source line; its number is printed on the line's first row
        bool first;
        QString text;
    };
    void layout(const QSizeF& paperPoints);

    QStringList lines_;
    QFont font_;
    int tabWidth_ = 8;
    bool lineNumbers_ = false;
    QSizeF layoutFor_;
    double rowHeight_ = 0, ascent_ = 0, numberWidth_ = 0;
    int rowsPerPage_ = 1;
    std::vector<Row> rows_;
};

// The preview pane: the current page scaled to the pane, with page commands.
class SourcePrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit SourcePrintPreview(QWidget* parent = nullptr);

    void setEngine(SourcePrint* engine) { engine_ = engine; }
    // Lays the pages out again for the default printer's paper and shows the first page.
    void rebuild();
    int pageCount() const { return pages_; }
    int page() const { return page_; } // 1-based
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    QSizeF paperPoints() const { return paper_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPage(int page);
    SourcePrint* engine_ = nullptr;
    QSizeF paper_;
    int pages_ = 0;
    int page_ = 1;
};

} // namespace plat
