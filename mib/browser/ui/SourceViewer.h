#pragma once
// The browser's source viewer: an MDI child showing a module's source file as plain text, in an
// editable control that can mark one line with a coloured band until the next mouse press. The
// viewer loads the file once and never writes it back (the main window's Save does).
#include <plat/Form.h>

#include <QColor>
#include <QPlainTextEdit>

#include <string>

namespace maskell {

class THighlightedRichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit THighlightedRichEdit(QWidget* owner);

    QColor HighLightColor() const { return color_; }
    void SetHighLightColor(const QColor& c);
    // Zero-based line (paragraph) of the text; -1 marks none.
    int HighLightedLine() const { return line_; }
    void SetHighLightedLine(int line);
    // Draws the marked line's text in the complement of the band colour.
    bool InvertTextColor() const { return invert_; }
    void SetInvertTextColor(bool on);

    // The band's rectangle in the viewport (empty while no line is marked or it is not laid out).
    QRect bandRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor color_;
    int line_ = -1;
    bool invert_ = false;
};

class TMIB_Source_Form : public plat::Form {
    Q_OBJECT
public:
    // `path`: the source file; it becomes the caption.
    TMIB_Source_Form(QWidget* owner, const std::string& path);

    THighlightedRichEdit* HighlightedRichEdit = nullptr;

private:
    void FormCreate();
    void FormShow();
};

} // namespace maskell
