#pragma once
// The ICMP echo control on a form: a hidden control that sends from the target and data-length
// edits and, under the default handling, lists replies in a bound list view, writes progress texts
// into a bound list box or memo and the reply count into a counter label.
#include <netmgr/discovery/probe/IcmpEchoControl.h>

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace plat {
class Form;
class ListView;
} // namespace plat

namespace netmgr::discovery {

class CvVadraControl;

class PingControl : public QWidget, public IcmpEchoControl {
    Q_OBJECT
public:
    explicit PingControl(plat::Form* parent);
    ~PingControl() override;

    // Read-only, whole-row selection, report style; columns are the owner's.
    void BindListView(plat::ListView* view);
    void SetTargetEdit(QLineEdit* edit) { targetEdit_ = edit; }
    void SetLengthEdit(QLineEdit* edit) { lengthEdit_ = edit; }
    // The progress box is a list box (texts inserted first) or a memo (appended, made read-only).
    void BindProgress(QListWidget* box, QLabel* counter);
    void BindProgress(QPlainTextEdit* memo, QLabel* counter);

protected:
    std::string TargetText() const override;
    std::string LengthText() const override;
    void ShowReplyRow(int number, const std::string& address) override;
    void ShowProgress(const std::string& text) override;
    void ShowCounter(int count) override;

private:
    QPointer<plat::ListView> listView_;
    QPointer<QLineEdit> targetEdit_;
    QPointer<QLineEdit> lengthEdit_;
    QPointer<QListWidget> progressList_;
    QPointer<QPlainTextEdit> progressMemo_;
    QPointer<QLabel> counter_;
};

// Makes the form's close wait for the control's outstanding get and set requests (at most 30 s)
// after the form's own close handler, unless that handler kept the form open.
void HookFormClose(plat::Form& form, CvVadraControl& control);

} // namespace netmgr::discovery
