#pragma once
// Printing as the class library's printer object does it: beginDoc, draw on canvas(), newPage,
// endDoc. Output goes to the printer chosen in the print dialog; in a build with test hooks
// (plat/TestHooks.h), when ORV_PRINT_PDF names a file, every document goes to that PDF file instead
// (tests read it back).
#include <memory>
#include <string>

class QFont;
class QPainter;
class QPrinter;
class QWidget;

namespace plat {

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    QPrinter& qprinter() { return *printer_; }
    // Runs the print dialog through the dialog service; false when the user cancelled.
    bool setup(QWidget* parent);
    void setTitle(const std::string& title);
    void setOutputPdf(const std::string& path);

    // False when the printer cannot be opened.
    bool beginDoc();
    QPainter& canvas();
    void newPage();
    void endDoc();
    void abort();
    bool printing() const { return painter_ != nullptr; }
    int pageNumber() const { return page_; }
    // The printable page in device pixels.
    int pageWidth() const;
    int pageHeight() const;
    // Makes one page pixel `ratio` screen pixels fine: drawing laid out in screen pixels and
    // scaled up `ratio` times comes out on paper at the size it has on the screen.
    void setScreenPixelRatio(int ratio);

    // A window's font as it is printed: the same font at its point size on paper. A font given in
    // pixels is converted at the screen's resolution, the one its pixels mean; on the printer's
    // much finer pixels it would shrink to a fraction of its size.
    static QFont pageFont(const QFont& windowFont);
    // The screen's resolution in dots per inch (96 without a screen).
    static double screenDpi();

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    int page_ = 0;
};

// Prints plain text on the default printer (or the ORV_PRINT_PDF file) without a dialog: the whole
// printable area of each page, no margins, headers or page numbers, the default sans-serif font,
// TABs at the default tab stops, as many pages as the text needs. False when the printer cannot be
// opened.
bool printPlainText(const std::string& text, const std::string& title);
// Prints one page holding the widget's image as it shows on the screen, scaled to the page with its
// proportions kept. False when the printer cannot be opened.
bool printWidgetImage(QWidget& widget, const std::string& title);

} // namespace plat
