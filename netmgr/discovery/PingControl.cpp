/*
 * Binds an ICMP echo control to widgets supplied by a form. The base class asks for target and
 * length through the text overrides and reports through the Show overrides, which do nothing for a
 * widget that isn't bound. The widgets are held by QPointer, so one destroyed early reads as null.
 */
#include "PingControl.h"

#include <netmgr/discovery/probe/CvVadraControl.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/QtText.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace netmgr::discovery {

PingControl::PingControl(plat::Form* parent) : QWidget(parent ? parent->client() : nullptr)
{
    setVisible(false);
}

PingControl::~PingControl() = default;

void PingControl::BindListView(plat::ListView* view)
{
    listView_ = view;
    if (!view)
        return;
    view->setViewStyle(plat::vsReport);
    view->setRowSelect(true);
    if (view->reportView())
        view->reportView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void PingControl::BindProgress(QListWidget* box, QLabel* counter)
{
    // The other box is dropped on each bind, so ShowProgress has one destination at most.
    progressList_ = box;
    progressMemo_ = nullptr;
    counter_ = counter;
}

void PingControl::BindProgress(QPlainTextEdit* memo, QLabel* counter)
{
    progressMemo_ = memo;
    progressList_ = nullptr;
    counter_ = counter;
    if (memo)
        memo->setReadOnly(true);
}

std::string PingControl::TargetText() const
{
    // Without a bound edit, the base class supplies the target.
    return targetEdit_ ? plat::fromQ(targetEdit_->text()) : IcmpEchoControl::TargetText();
}

std::string PingControl::LengthText() const
{
    return lengthEdit_ ? plat::fromQ(lengthEdit_->text()) : IcmpEchoControl::LengthText();
}

void PingControl::ShowReplyRow(int number, const std::string& address)
{
    if (!listView_)
        return;
    // Inserting at 0 keeps the newest reply on top.
    plat::ListItem* item = listView_->items().insert(0);
    item->setCaption(std::to_string(number));
    item->addSubItem(address);
}

void PingControl::ShowProgress(const std::string& text)
{
    if (progressMemo_)
        progressMemo_->appendPlainText(plat::toQ(text));
    else if (progressList_)
        progressList_->insertItem(0, plat::toQ(text));
}

void PingControl::ShowCounter(int count)
{
    if (counter_)
        counter_->setText(QString::number(count));
}

void HookFormClose(plat::Form& form, CvVadraControl& control)
{
    // The control is captured by reference, so it must still exist when the form closes.
    form.hookClose(control.Window(), [&control](QObject*, plat::CloseAction& action) {
        if (action != plat::caNone)
            control.CloseWait();
    });
}

} // namespace netmgr::discovery
