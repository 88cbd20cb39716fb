#pragma once
// The go-to-line dialog of a source window: a line number of up to five digits, sent to the window
// as SRC_GOTO_LINE. One per source window, made on first use; its line count is fixed then.
#include <plat/Form.h>
#include <plat/MessageWindow.h>

#include <string>

class QLineEdit;
class QPushButton;

namespace appwindows {

class TGoto_Line_Form : public plat::Form {
    Q_OBJECT
public:
    TGoto_Line_Form(QWidget* owner, int lineCount, plat::WindowHandle target);

    QLineEdit* Line_Number = nullptr;
    QPushButton* btn_go = nullptr;
    QPushButton* btn_cancle = nullptr;

    int lineCount() const { return lineCount_; }
    void btn_goClick();

private:
    void Line_NumberChange(const QString& text);

    int lineCount_;
    plat::WindowHandle target_;
    std::string remembered_;
    QString accepted_; // the field's last text of digits only
    bool reverting_ = false;
};

} // namespace appwindows
