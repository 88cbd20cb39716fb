#pragma once
// A plain-text source editor for every program: a gutter with line numbers and bookmarks, caret
// positions counted from 1, a search that starts at the caret, go-to-line, and the text loaded and
// saved byte for byte (its encoding and line ends kept). The print engine and its preview that go
// with it are in plat/SourcePrint.h; the standard find dialog is in plat/FindText.h.
//
// Lines are counted as a line list counts them: an empty text has none, and a text ending with a
// line break has no extra empty line after it.
#include <QPlainTextEdit>

#include <array>
#include <string>

namespace plat {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool backwards = false;
};

class SourceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SourceEdit(QWidget* parent = nullptr);
    ~SourceEdit() override;

    // Loads a file's bytes: UTF-8 when they are valid UTF-8, else Latin-1; CR LF and LF line ends.
    void loadText(const std::string& bytes);
    // The text as file bytes, in the encoding and line ends it was loaded with, every line ended
    // by a line break (an empty text gives no bytes).
    std::string savedText() const;

    int lineCount() const;
    // Characters of the whole text, each line break counted as two characters.
    qsizetype fileSize() const;
    qsizetype selectionLength() const;

    // The caret, 1-based; setCaret keeps it inside the text and clears the selection.
    int caretLine() const;
    int caretColumn() const;
    void setCaret(int line, int column);

    // Gutter: line numbers reserve six digits and are drawn in the editor's font.
    void setLineNumbersVisible(bool on);
    bool lineNumbersVisible() const { return lineNumbers_; }
    int gutterWidth() const;

    // Bookmarks 0 to 9 (Ctrl+Shift+digit sets one on the caret's line, Ctrl+digit goes to it); a
    // bookmark sits on a line, 0 when not set.
    void setBookmark(int n, int line);
    int bookmark(int n) const;
    void gotoBookmark(int n);

    // Searches from the caret (forward from the end of the selection, backwards from its start);
    // a hit is selected and scrolled into view. False when there is none before the end.
    bool search(const QString& text, const SearchOptions& options);
    // Puts the caret and an empty selection at the very start or end of the text.
    void moveToStart();
    void moveToEnd();

    bool canUndo() const { return document()->isUndoAvailable(); }
    // Tab stops in characters.
    void setTabWidth(int chars);
    int tabWidth() const { return tabWidth_; }

signals:
    // The caret moved or the selection changed.
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class SourceGutter;
    void paintGutter(QPaintEvent* event);
    void updateGutterWidth();
    void updateGutter(const QRect& rect, int dy);

    QWidget* gutter_ = nullptr;
    bool lineNumbers_ = true;
    bool utf8_ = true;
    bool crlf_ = false;
    int tabWidth_ = 8;
    std::array<int, 10> bookmarks_{};
};

} // namespace plat
