/*
 * Lays source lines out into rows for a given paper and draws single pages of them, to a printer
 * or into a preview widget. All layout is in points, and paintPage scales it to the dots per inch
 * of its target, so both outputs share one set of wrapping rules. pageCount and paintPage each
 * call layout first, which returns at once if the paper is the one it last worked for. The preview
 * keeps a page number from 1, while paintPage takes an index from 0.
 */
#include "plat/SourcePrint.h"

#include <plat/Fonts.h>
#include <plat/Printer.h>
#include <plat/SourceEdit.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// Metrics are taken at this resolution and scaled to points, finer than the points themselves.
constexpr double kMetricDpi = 720.0;

// A font given in screen pixels becomes the same size in points, as the screen shows it.
QFont PointFont(const QFont& f)
{
    QFont out = f;
    if (f.pixelSize() > 0)
        out.setPointSizeF(f.pixelSize() * 72.0 / 96.0);
    // If the family is missing, the hint steers the substitute towards a fixed-width font.
    out.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return out;
}

QString ExpandTabs(const QString& text, int tabWidth)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            // Fills up to the next multiple of tabWidth: with a width of 4, a tab after "ab"
            // becomes 2 spaces and one at column 4 becomes 4. tabWidth must be at least 1, which
            // layout ensures.
            const qsizetype n = tabWidth - out.size() % tabWidth;
            out.append(QString(n, QLatin1Char(' ')));
        } else {
            out.append(c);
        }
    }
    return out;
}

QImage MetricDevice()
{
    // Nothing is drawn on this image. It only gives QFontMetricsF a device whose resolution does
    // not depend on screen or printer.
    QImage img(1, 1, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(kMetricDpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

} // namespace

SourcePrint::SourcePrint()
{
    font_ = formFont();
}

void SourcePrint::bind(const SourceEdit& editor)
{
    QStringList lines;
    const int n = editor.lineCount();
    lines.reserve(n);
    // An empty editor still has one block, but its lineCount of 0 keeps that block out.
    for (QTextBlock b = editor.document()->firstBlock(); b.isValid() && lines.size() < n; b = b.next())
        lines.append(b.text());
    setLines(std::move(lines));
    setTabWidth(editor.tabWidth());
    setFont(editor.font());
}

void SourcePrint::layout(const QSizeF& paper)
{
    if (layoutFor_ == paper)
        return;
    layoutFor_ = paper;
    rows_.clear();
    QImage device = MetricDevice();
    const QFontMetricsF fm(PointFont(font_), &device);
    const double scale = 72.0 / kMetricDpi;
    rowHeight_ = fm.lineSpacing() * scale;
    ascent_ = fm.ascent() * scale;
    numberWidth_ =
        lineNumbers_
            ? (fm.horizontalAdvance(QStringLiteral("999999")) + fm.horizontalAdvance(QLatin1Char(' ')) * 2) * scale
            : 0;
    const double width = paper.width() - (margins.left + margins.right) * kPointsPerMm - numberWidth_;
    const double height = paper.height() - (margins.top + margins.bottom) * kPointsPerMm;
    // Only whole rows count: 700 points with rows of 12 give 58. The lower bounds avoid a division
    // by zero and keep one row per page even if the margins use up the paper.
    rowsPerPage_ = std::max(1, static_cast<int>(std::floor(height / std::max(rowHeight_, 0.1))));
    for (int i = 0; i < lines_.size(); ++i) {
        const QString text = ExpandTabs(lines_[i], std::max(1, tabWidth_));
        qsizetype start = 0;
        bool first = true;
        // The test comes last so that an empty line still takes up a row.
        do {
            // As many characters as fit the width, at least one.
            double used = 0;
            qsizetype end = start;
            while (end < text.size()) {
                const double w = fm.horizontalAdvance(text[end]) * scale;
                // Without end > start, a width narrower than one character would leave start where
                // it is and the outer loop would not end.
                if (end > start && used + w > width)
                    break;
                used += w;
                ++end;
            }
            // Only the first row of a wrapped line carries the mark that lets paintPage print its
            // number.
            rows_.push_back({i + 1, first, text.mid(start, end - start)});
            first = false;
            start = end;
        } while (start < text.size());
    }
}

int SourcePrint::pageCount(const QSizeF& paper)
{
    layout(paper);
    // Rounds up: 59 rows at 58 a page give (59 + 57) / 58 = 2. With no rows there is still one
    // blank page.
    return std::max(1, static_cast<int>((rows_.size() + static_cast<size_t>(rowsPerPage_) - 1) /
                                        static_cast<size_t>(rowsPerPage_)));
}

void SourcePrint::paintPage(QPainter& p, int index, const QSizeF& paper, double dpi)
{
    layout(paper);
    const double s = dpi / 72.0;
    p.save();
    p.fillRect(QRectF(0, 0, paper.width() * s, paper.height() * s), background);
    // The font is in points and takes its size from the device's own resolution, so dpi must match
    // that resolution or the text would not fit the rows.
    p.setFont(PointFont(font_));
    p.setPen(Qt::black);
    const double left = margins.left * kPointsPerMm;
    const double top = margins.top * kPointsPerMm;
    const size_t first = static_cast<size_t>(std::max(0, index)) * static_cast<size_t>(rowsPerPage_);
    // An index past the end leaves last below first, so only the background is drawn.
    const size_t last = std::min(rows_.size(), first + static_cast<size_t>(rowsPerPage_));
    for (size_t r = first; r < last; ++r) {
        // Row tops are in points from the paper's edge, and drawText at a point wants the
        // baseline, hence the added ascent.
        const double baseline = (top + static_cast<double>(r - first) * rowHeight_ + ascent_) * s;
        if (lineNumbers_ && rows_[r].first)
            p.drawText(QRectF(left * s, baseline - ascent_ * s, (numberWidth_ - 4) * s, rowHeight_ * s),
                       Qt::AlignRight | Qt::AlignTop, QString::number(rows_[r].line));
        p.drawText(QPointF((left + numberWidth_) * s, baseline), rows_[r].text);
    }
    p.restore();
}

bool SourcePrint::print(Printer& printer)
{
    QPrinter& q = printer.qprinter();
    // The origin has to be the corner of the paper, because paintPage adds the margins itself.
    q.setFullPage(true);
    if (!title.empty())
        printer.setTitle(title);
    const QSizeF paper = q.pageLayout().fullRect(QPageLayout::Point).size();
    const int pages = pageCount(paper);
    if (!printer.beginDoc())
        return false;
    QPainter& p = printer.canvas();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        paintPage(p, i, paper, q.resolution());
    }
    printer.endDoc();
    return true;
}

SourcePrintPreview::SourcePrintPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("SynEditPrintPreview1");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::gray);
    setPalette(pal);
}

void SourcePrintPreview::rebuild()
{
    // This printer prints nothing; it is asked for the default paper size.
    QPrinter printer;
    paper_ = printer.pageLayout().fullRect(QPageLayout::Point).size();
    pages_ = engine_ ? engine_->pageCount(paper_) : 0;
    showPage(1);
}

void SourcePrintPreview::showPage(int page)
{
    // Stays at 1 even without pages, so the four navigation methods can pass numbers beyond either
    // end.
    page_ = std::clamp(page, 1, std::max(1, pages_));
    update();
}

void SourcePrintPreview::nextPage()
{
    showPage(page_ + 1);
}
void SourcePrintPreview::previousPage()
{
    showPage(page_ - 1);
}
void SourcePrintPreview::firstPage()
{
    showPage(1);
}
void SourcePrintPreview::lastPage()
{
    showPage(pages_);
}

void SourcePrintPreview::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!engine_ || pages_ == 0 || paper_.isEmpty())
        return;
    // The page at the size that fits the pane, drawn at that size so its text stays sharp.
    const double margin = 10;
    // The tighter direction decides: a pane of 320 x 420 and paper of 600 x 800 give a fit of 0.5,
    // an image of 300 x 400 and 36 dpi.
    const double fit = std::min((width() - 2 * margin) / paper_.width(), (height() - 2 * margin) / paper_.height());
    if (fit <= 0)
        return;
    const QSize size(static_cast<int>(paper_.width() * fit), static_cast<int>(paper_.height() * fit));
    QImage image(size, QImage::Format_RGB32);
    const double dpi = 72.0 * fit;
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    // The image must carry the same resolution that is passed to paintPage, since the point-sized
    // font is scaled by it.
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::TextAntialiasing);
        engine_->paintPage(ip, page_ - 1, paper_, dpi);
    }
    QPainter p(this);
    const QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    // The shadow goes first, so the page covers all but its right and lower edges.
    p.fillRect(QRect(at + QPoint(3, 3), size), Qt::darkGray);
    p.drawImage(at, image);
}

} // namespace plat
