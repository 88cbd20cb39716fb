/*
 * A plain text editor with a strip at its left for line numbers and ten numbered bookmarks.
 * loadText turns file bytes into text with bare line feeds and remembers the encoding and the line
 * ends, which savedText puts back. The strip is a child widget that asks the editor for its width
 * and its painting, while viewport margins keep the text clear of it. Lines and columns count from
 * 1 in the caret and bookmark calls, Qt's blocks from 0, and a bookmark of 0 is unset.
 */
#include "plat/SourceEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>

#include <algorithm>

namespace plat {

// Holds no state of its own beyond the editor pointer. As the editor's child it is deleted with
// the editor, so that pointer does not outlive its target.
class SourceGutter : public QWidget {
public:
    explicit SourceGutter(SourceEdit* edit) : QWidget(edit), edit_(edit) { setObjectName("Gutter"); }
    QSize sizeHint() const override { return {edit_->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { edit_->paintGutter(event); }

private:
    SourceEdit* edit_;
};

namespace {

constexpr int kBookmarkWidth = 14;
constexpr int kDigits = 6;

} // namespace

SourceEdit::SourceEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // The gutter has to exist before updateGutterWidth runs, which uses it unchecked.
    gutter_ = new SourceGutter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &SourceEdit::updateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { emit statusChanged(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { emit statusChanged(); });
    setTabWidth(tabWidth_);
    updateGutterWidth();
}

SourceEdit::~SourceEdit() = default;

void SourceEdit::loadText(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    utf8_ = !utf8.hasError();
    // Bytes that are not valid UTF-8 are read again as Latin-1, where every byte is a character,
    // so loading cannot fail. utf8_ makes savedText write the same encoding.
    if (!utf8_)
        text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // One CR LF anywhere is enough for savedText to write all line ends that way.
    crlf_ = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The last line end would show as an extra empty line. "a\nb\n" is held as two blocks, and
    // savedText appends the end again, also for a file that came without one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Bookmarks are line numbers of the previous text and mean nothing in the new one.
    bookmarks_.fill(0);
    setPlainText(text);
    document()->clearUndoRedoStacks();
    updateGutterWidth();
}

std::string SourceEdit::savedText() const
{
    QString text = toPlainText();
    // Without this an empty document would be saved as a lone line end.
    if (text.isEmpty() && document()->blockCount() <= 1)
        return {};
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    text.replace(QLatin1Char('\n'), eol);
    text += eol;
    const QByteArray out = utf8_ ? text.toUtf8() : text.toLatin1();
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

int SourceEdit::lineCount() const
{
    const QTextDocument* d = document();
    // Qt keeps one block even in an empty document, and its length of 1 is only the separator.
    // Such a document has 0 lines here.
    if (d->blockCount() == 1 && d->firstBlock().length() <= 1)
        return 0;
    return d->blockCount();
}

qsizetype SourceEdit::fileSize() const
{
    const int lines = lineCount();
    if (lines == 0)
        return 0;
    // characterCount counts one paragraph separator per line break plus one at the end.
    return document()->characterCount() - 1 - (lines - 1) + 2 * static_cast<qsizetype>(lines);
}

qsizetype SourceEdit::selectionLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

int SourceEdit::caretLine() const
{
    return textCursor().blockNumber() + 1;
}

int SourceEdit::caretColumn() const
{
    return textCursor().positionInBlock() + 1;
}

void SourceEdit::setCaret(int line, int column)
{
    const int lines = std::max(1, document()->blockCount());
    QTextBlock b = document()->findBlockByNumber(std::clamp(line, 1, lines) - 1);
    QTextCursor c(b);
    // A block's length includes its separator, so length - 1 is the place behind the last
    // character. In "abc" a column of 9 is clamped to offset 3; lines out of range go to the first
    // or last one.
    c.setPosition(b.position() + std::clamp(column - 1, 0, std::max(0, b.length() - 1)));
    setTextCursor(c);
    ensureCursorVisible();
}

void SourceEdit::setLineNumbersVisible(bool on)
{
    lineNumbers_ = on;
    updateGutterWidth();
    gutter_->update();
}

int SourceEdit::gutterWidth() const
{
    if (!lineNumbers_)
        return kBookmarkWidth;
    // Room is fixed at kDigits digits, so the text does not shift as the line count grows.
    return kBookmarkWidth + fontMetrics().horizontalAdvance(QLatin1Char('9')) * kDigits + 4;
}

void SourceEdit::setBookmark(int n, int line)
{
    if (n < 0 || n > 9)
        return;
    bookmarks_[static_cast<size_t>(n)] = std::max(0, line);
    gutter_->update();
}

int SourceEdit::bookmark(int n) const
{
    return n < 0 || n > 9 ? 0 : bookmarks_[static_cast<size_t>(n)];
}

void SourceEdit::gotoBookmark(int n)
{
    // An unset bookmark leaves the caret alone; one beyond the end lands on the last line, because
    // setCaret clamps.
    if (const int line = bookmark(n); line > 0)
        setCaret(line, 1);
}

bool SourceEdit::search(const QString& text, const SearchOptions& options)
{
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (options.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (options.backwards)
        flags |= QTextDocument::FindBackward;
    // The search starts at the current selection's far end in its direction, so repeating it moves
    // on to the next hit. It does not wrap around, and a miss leaves the cursor as it was.
    const QTextCursor hit = document()->find(text, textCursor(), flags);
    if (hit.isNull())
        return false;
    setTextCursor(hit);
    ensureCursorVisible();
    return true;
}

void SourceEdit::moveToStart()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::Start);
    setTextCursor(c);
}

void SourceEdit::moveToEnd()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void SourceEdit::setTabWidth(int chars)
{
    tabWidth_ = std::max(1, chars);
    // The distance is in pixels of the current font, which is why changeEvent calls this again
    // when the font changes.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * tabWidth_);
}

void SourceEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The gutter lies outside the scroll area's own layout and has to be placed by hand after each
    // resize.
    gutter_->setGeometry(QRect(r.left(), r.top(), gutterWidth(), r.height()));
}

void SourceEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setTabWidth(tabWidth_);
        updateGutterWidth();
    }
}

void SourceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Masking drops the keypad flag, so digits of the numeric keypad work as well.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // With Shift a digit key reports its shifted character; the native code keeps the digit.
    int digit = -1;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        digit = key - Qt::Key_0;
    else if (mods & Qt::ShiftModifier) {
        const quint32 vk = event->nativeVirtualKey();
        if (vk >= '0' && vk <= '9')
            digit = static_cast<int>(vk - '0');
    }
    // Ctrl+Shift+digit sets a bookmark at the caret line and Ctrl+digit jumps to it. Both return
    // before the base class can treat the key as input.
    if (digit >= 0 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        setBookmark(digit, caretLine());
        return;
    }
    if (digit >= 0 && mods == Qt::ControlModifier) {
        gotoBookmark(digit);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SourceEdit::updateGutterWidth()
{
    setViewportMargins(gutterWidth(), 0, 0, 0);
    const QRect r = contentsRect();
    gutter_->setGeometry(QRect(r.left(), r.top(), gutterWidth(), r.height()));
}

void SourceEdit::updateGutter(const QRect& rect, int dy)
{
    // A non-zero dy means the text scrolled, so the gutter's pixels move along; otherwise just the
    // changed strip is repainted.
    if (dy)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
}

void SourceEdit::paintGutter(QPaintEvent* event)
{
    QPainter p(gutter_);
    p.fillRect(event->rect(), palette().color(QPalette::Button));
    p.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    // Block geometry is in document coordinates; contentOffset turns it into viewport coordinates,
    // which the gutter shares vertically.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int lines = lineCount();
    const int h = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        // An empty document has 0 lines but still one block. The maximum of 1 lets that block show
        // a bookmark, while the test below gives it no number.
        if (block.isVisible() && bottom >= event->rect().top() && number < std::max(lines, 1)) {
            if (lineNumbers_ && number < lines) {
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(kBookmarkWidth, top, gutter_->width() - kBookmarkWidth - 2, h, Qt::AlignRight,
                           QString::number(number + 1));
            }
            for (int n = 0; n < 10; ++n)
                if (bookmarks_[static_cast<size_t>(n)] == number + 1) {
                    // With a font height of 16 the mark is 11 x 11: the width is 14 - 3 and the
                    // height the lesser of 14 and 11.
                    const QRect mark(1, top + 1, kBookmarkWidth - 3, std::min(h - 2, kBookmarkWidth - 3));
                    p.setPen(Qt::darkBlue);
                    p.setBrush(QColor(0xFF, 0xE0, 0x60));
                    p.drawRect(mark);
                    QFont f = font();
                    f.setPixelSize(std::max(6, mark.height() - 2));
                    p.setFont(f);
                    p.drawText(mark, Qt::AlignCenter, QString::number(n));
                    p.setFont(font());
                    // If several bookmarks share a line, the lowest digit is the one drawn.
                    break;
                }
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

} // namespace plat
