/*
 * Shows a file's text in a read-only editor without line wrap. The constructor keeps a line
 * number, and SelectErrorLine later selects that line, if the text has it, and scrolls it to the
 * middle.
 */
#include "ChildWindows.h"

#include <stdexcept>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <plat/Paths.h>
#include <plat/QtText.h>

TMIB_Source_Form::TMIB_Source_Form(QWidget* owner, int line, const std::string& path)
    : plat::Form(owner), errorLine(line)
{
    setObjectName("TMIB_Source_Form");
    std::string text;
    if (!plat::readFile(path, text))
        throw std::runtime_error("Cannot open file " + path);
    setCaption(path);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new QPlainTextEdit(client());
    Editor->setObjectName("Editor");
    Editor->setReadOnly(true);
    Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    Editor->setPlainText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    layout->addWidget(Editor);
    doCreate();
}

void TMIB_Source_Form::SelectErrorLine()
{
    if (errorLine <= 0)
        return;
    QTextBlock block = Editor->document()->findBlockByNumber(errorLine - 1);
    if (!block.isValid())
        return;
    QTextCursor cur(block);
    cur.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Editor->setTextCursor(cur);
    Editor->centerCursor();
}
