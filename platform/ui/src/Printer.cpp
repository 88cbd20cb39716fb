/*
 * Runs one print job at a time on a QPrinter and turns plain text or a picture of a widget into
 * such a job. A non-null painter_ marks an open document: beginDoc makes it, canvas opens one on
 * demand, and endDoc or abort drops it. Page sizes come from the printer's current resolution, so
 * any change of resolution belongs before the first measurement. The two free functions at the end
 * go through the same sequence of title, beginDoc, drawing and endDoc.
 */
#include "plat/Printer.h"

#include <plat/Dialogs.h>
#include <plat/QtText.h>
#include <plat/TestHooks.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat {

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // An empty value counts as unset, so the job then goes to the default output.
    if (const char* pdf = plat::testHook("ORV_PRINT_PDF"); pdf && *pdf)
        setOutputPdf(pdf);
}

Printer::~Printer()
{
    // The painter must end while the printer it draws on still exists.
    if (painter_)
        endDoc();
}

bool Printer::setup(QWidget* parent)
{
    return printDialog(parent, *printer_);
}

void Printer::setTitle(const std::string& title)
{
    printer_->setDocName(toQ(title));
}

void Printer::setOutputPdf(const std::string& path)
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(toQ(path));
}

bool Printer::beginDoc()
{
    if (painter_)
        return true;
    auto painter = std::make_unique<QPainter>();
    // The painter is stored only once it has begun, so after a failure painter_ stays null and the
    // next call tries again.
    if (!painter->begin(printer_.get()))
        return false;
    painter_ = std::move(painter);
    page_ = 1;
    return true;
}

QPainter& Printer::canvas()
{
    // A printer that cannot be opened still gets a canvas: an inactive painter draws nothing.
    if (!painter_ && !beginDoc())
        painter_ = std::make_unique<QPainter>();
    return *painter_;
}

void Printer::newPage()
{
    if (!painter_)
        return;
    printer_->newPage();
    ++page_;
}

void Printer::endDoc()
{
    if (!painter_)
        return;
    // The painter that canvas makes after a failed start was never active, so there is nothing to
    // end.
    if (painter_->isActive())
        painter_->end();
    painter_.reset();
}

void Printer::abort()
{
    if (!painter_)
        return;
    // The printer has to hear of the abort while the painter is still active; ending the painter
    // first would complete the document as endDoc does.
    printer_->abort();
    if (painter_->isActive())
        painter_->end();
    painter_.reset();
}

int Printer::pageWidth() const
{
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).width();
}

int Printer::pageHeight() const
{
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
}

void Printer::setScreenPixelRatio(int ratio)
{
    // A ratio below 1 counts as 1. At 96 dpi a ratio of 4 gives 384 dots per inch, so one screen
    // pixel covers four printer dots.
    printer_->setResolution(static_cast<int>(std::lround(screenDpi() * std::max(ratio, 1))));
}

double Printer::screenDpi()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

QFont Printer::pageFont(const QFont& windowFont)
{
    QFont font = windowFont;
    // A font set in pixels reports no point size. At 96 dpi, 16 pixels become 16 * 72 / 96 = 12
    // points.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / screenDpi());
    return font;
}

bool printPlainText(const std::string& text, const std::string& title)
{
    Printer printer;
    printer.setTitle(title);
    if (!printer.beginDoc())
        return false;
    QTextDocument doc;
    // Text is measured with the printer's metrics, so line breaks fit the paper and not the
    // screen.
    doc.documentLayout()->setPaintDevice(&printer.qprinter());
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setPlainText(toQ(text));
    // A page size of its own keeps the document from adding page numbers.
    const QSizeF page(printer.pageWidth(), printer.pageHeight());
    doc.setPageSize(page);
    QPainter& painter = printer.canvas();
    const int pages = std::max(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        // The document is one tall strip. With pages 1000 high, page index 2 shifts it up by 2000
        // and draws the slice from 2000 to 3000.
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
    }
    printer.endDoc();
    return true;
}

bool printWidgetImage(QWidget& widget, const std::string& title)
{
    const QPixmap image = widget.grab();
    Printer printer;
    printer.setTitle(title);
    if (!printer.beginDoc())
        return false;
    const QSize page(printer.pageWidth(), printer.pageHeight());
    if (!image.isNull()) {
        // Small images are enlarged too: 800 x 400 on a page of 2000 x 3000 becomes 2000 x 1000.
        const QSize size = image.size().scaled(page, Qt::KeepAspectRatio);
        printer.canvas().drawPixmap(QRect(QPoint(0, 0), size), image);
    }
    printer.endDoc();
    return true;
}

} // namespace plat
