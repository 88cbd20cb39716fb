#include "plat/Printer.h"

#include <cstdlib>

#include <QPainter>
#include <QPrinter>

#include "plat/Dialogs.h"
#include "plat/QtText.h"

namespace plat {

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (const char* pdf = std::getenv("ORV_PRINT_PDF"); pdf && *pdf)
        setOutputPdf(pdf);
}

Printer::~Printer()
{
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
    if (painter_->isActive())
        painter_->end();
    painter_.reset();
}

void Printer::abort()
{
    if (!painter_)
        return;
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

} // namespace plat
