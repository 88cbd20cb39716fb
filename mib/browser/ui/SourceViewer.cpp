/*
 * Shows one text file in a plain text edit control and paints a coloured band over one chosen
 * line. The form's caption carries the path from the constructor to the loading step, and the
 * form's tag carries the line to mark until the form is shown. The control keeps only the line's
 * index, the colour and the invert flag, and works out the band's position again at each paint, so
 * scrolling, wrapping and resizing need no bookkeeping.
 */
#include "SourceViewer.h"

#include <plat/Color.h>
#include <plat/Dialogs.h>
#include <plat/Events.h>
#include <plat/Fonts.h>
#include <plat/Paths.h>
#include <plat/QtText.h>

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace maskell {

THighlightedRichEdit::THighlightedRichEdit(QWidget* owner)
    : QPlainTextEdit(owner), color_(palette().color(QPalette::Highlight))
{}

void THighlightedRichEdit::SetHighLightColor(const QColor& c)
{
    color_ = c;
    viewport()->repaint();
}

void THighlightedRichEdit::SetHighLightedLine(int line)
{
    line_ = line;
    viewport()->repaint();
}

void THighlightedRichEdit::SetInvertTextColor(bool on)
{
    invert_ = on;
    viewport()->repaint();
}

QRect THighlightedRichEdit::bandRect() const
{
    if (line_ < 0)
        return {};
    // Block numbers count paragraphs, not wrapped rows. An index past the last line gives an
    // invalid block and so an empty band.
    const QTextBlock block = document()->findBlockByNumber(line_);
    if (!block.isValid() || !block.layout())
        return {};
    // The marked line may wrap: the band covers all its rows, across the whole control.
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    // The extra pixel makes up for the cut to whole numbers: a height of 16.5 becomes 17, not 16.
    return QRect(0, int(r.top()), viewport()->width(), int(r.height()) + 1);
}

void THighlightedRichEdit::paintEvent(QPaintEvent* event)
{
    // The base class must paint first: the band then covers the marked line, whose text is drawn
    // again on top.
    QPlainTextEdit::paintEvent(event);
    const QRect band = bandRect();
    if (band.isEmpty() || !band.intersects(viewport()->rect()))
        return;
    const QTextBlock block = document()->findBlockByNumber(line_);
    QPainter p(viewport());
    p.fillRect(band, color_);
    QColor text = palette().color(QPalette::Text);
    // Each channel is taken from 255, so a band of pure blue (0, 0, 255) gets yellow text (255,
    // 255, 0).
    if (invert_)
        text = QColor(255 - color_.red(), 255 - color_.green(), 255 - color_.blue());
    p.setPen(text);
    p.setFont(font());
    // The text is drawn where the control draws it, so a horizontal scroll moves it alike.
    block.layout()->draw(&p, blockBoundingGeometry(block).translated(contentOffset()).topLeft());
}

void THighlightedRichEdit::mousePressEvent(QMouseEvent* event)
{
    // The mark goes before the base class handles the press, and the press still places the cursor
    // as usual.
    if (line_ >= 0)
        SetHighLightedLine(-1);
    QPlainTextEdit::mousePressEvent(event);
}

TMIB_Source_Form::TMIB_Source_Form(QWidget* owner, const std::string& path) : plat::Form(owner)
{
    setObjectName("TMIB_Source_Form");
    setCaption(path);
    client()->setAutoFillBackground(true);
    QPalette fp = client()->palette();
    fp.setColor(QPalette::Window, plat::toQColor(plat::clTeal));
    client()->setPalette(fp);

    HighlightedRichEdit = new THighlightedRichEdit(client());
    HighlightedRichEdit->setObjectName("HighlightedRichEdit");
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HighlightedRichEdit);
    QPalette pal = HighlightedRichEdit->palette();
    pal.setColor(QPalette::Base, QColor(186, 197, 197));
    pal.setColor(QPalette::Text, Qt::black);
    HighlightedRichEdit->setPalette(pal);
    HighlightedRichEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    HighlightedRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HighlightedRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HighlightedRichEdit->SetHighLightColor(plat::toQColor(plat::clBlue));
    OnShow = [this](QObject*) { FormShow(); };
    // The caption and the edit control must both be set up by now: FormCreate reads the path from
    // the one and fills the other.
    FormCreate();
    doCreate();
}

void TMIB_Source_Form::FormCreate()
{
    HighlightedRichEdit->setFont(plat::formFont("MS Sans Serif", 12));
    std::string text;
    // When the file can't be read the user gets a message and the form stays, with an empty
    // control.
    if (!plat::readFile(caption(), text)) {
        plat::messageBox("檔案開啟錯誤,in TMIB_Source_Form", {}, plat::MsgIcon::None, plat::MsgButtons::Ok);
        return;
    }
    HighlightedRichEdit->setPlainText(plat::toQ(text));
}

void TMIB_Source_Form::FormShow()
{
    HighlightedRichEdit->setFocus();
    HighlightedRichEdit->moveCursor(QTextCursor::Start);
    HighlightedRichEdit->verticalScrollBar()->setValue(0);
    // The tag counts lines from 1 and 0 means no mark, so a tag of 12 marks index 11. It is
    // cleared after use, so showing the form again doesn't bring back a mark the user has clicked
    // away.
    if (const int line = plat::tag(this); line != 0) {
        HighlightedRichEdit->SetHighLightedLine(line - 1);
        plat::setTag(this, 0);
    }
}

} // namespace maskell
