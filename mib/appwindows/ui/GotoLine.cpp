/*
 * Asks for a line number and posts it to the source window as a message, so the dialog itself
 * never touches the text. A digits-only filter watches the field, remembers the last good text and
 * puts it back when a change is refused. Go or Enter checks the number, limits it to the line
 * count, posts it and closes; the typed text is kept for the next showing.
 */
#include "GotoLine.h"

#include "SourceMessages.h"

#include <plat/Dialogs.h>
#include <plat/QtText.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace appwindows {

TGoto_Line_Form::TGoto_Line_Form(QWidget* owner, int lineCount, plat::WindowHandle target)
    : plat::Form(owner), lineCount_(lineCount), target_(target)
{
    setObjectName("TGoto_Line_Form");
    setCaption("Go to line");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    setClientSize(196, 77);
    auto* box = new QGroupBox(client());
    box->setGeometry(6, 4, 184, 36);
    auto* label = new QLabel("Enter Line Number :", box);
    label->setGeometry(8, 12, 100, 16);
    Line_Number = new QLineEdit(box);
    Line_Number->setObjectName("Line_Number");
    Line_Number->setGeometry(112, 9, 64, 21);
    Line_Number->setMaxLength(5);
    btn_go = new QPushButton("Go", client());
    btn_go->setObjectName("btn_go");
    btn_go->setGeometry(30, 46, 65, 25);
    btn_go->setEnabled(false);
    btn_cancle = new QPushButton("Cancel", client());
    btn_cancle->setObjectName("btn_cancle");
    btn_cancle->setGeometry(102, 46, 65, 25);
    connect(Line_Number, &QLineEdit::textChanged, this, [this](const QString& t) { Line_NumberChange(t); });
    connect(Line_Number, &QLineEdit::returnPressed, this, [this] { btn_goClick(); });
    connect(btn_go, &QPushButton::clicked, this, [this] { btn_goClick(); });
    connect(btn_cancle, &QPushButton::clicked, this, [this] { closeForm(); });
    OnShow = [this](QObject*) {
        Line_Number->setText(plat::toQ(remembered_));
        Line_Number->setFocus();
    };
    // Hidden, not freed, so remembered_ survives the close and OnShow can offer the last number
    // again.
    OnClose = [](QObject*, plat::CloseAction& a) { a = plat::caHide; };
    doCreate();
}

void TGoto_Line_Form::Line_NumberChange(const QString& text)
{
    if (reverting_)
        return;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            // The change is taken back: the field keeps its digits and the caret its place.
            const int caret = std::min(static_cast<int>(accepted_.size()), Line_Number->cursorPosition() - 1);
            // setText emits textChanged at once, and the flag makes that nested call return. With
            // "12" accepted, an "x" typed between the digits gives "1x2" with the caret at 2; the
            // field goes back to "12" with the caret at 1.
            reverting_ = true;
            Line_Number->setText(accepted_);
            Line_Number->setCursorPosition(std::max(0, caret));
            reverting_ = false;
            return;
        }
    accepted_ = text;
    // Five digits fill the field, so the focus moves on from it.
    if (text.size() > 4)
        selectNextControl();
    btn_go->setEnabled(!text.isEmpty());
}

void TGoto_Line_Form::btn_goClick()
{
    const QString text = Line_Number->text();
    if (text.isEmpty())
        return;
    int n = text.toInt();
    if (n <= 0) {
        plat::ShowMessage("Line number is either invalid or out of the range.");
        return;
    }
    // A number past the end goes to the last line: with 120 lines, 500 is posted as 120.
    n = std::min(n, lineCount_);
    plat::MessageWindow::postMessage(target_, SRC_GOTO_LINE, static_cast<plat::WParam>(n));
    remembered_ = plat::fromQ(text);
    if (isModal())
        setModalResult(plat::mrOk);
    else
        closeForm();
}

} // namespace appwindows
