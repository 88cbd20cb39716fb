/*
 * Builds a grid of check boxes, one row per chassis slot with 16 boxes each, and embeds such grids
 * in tab sheets as editors of port bit maps. The constructor creates the rows hidden and the boxes
 * in bit order, then FormCreate reveals the rows of the slots that hold a module. AddPickerPages
 * wraps one grid per page in a scroll box and hands its boxes to the list control. Hidden boxes
 * stay in the list, so a port keeps its bit whichever modules are present.
 */
#include "PortForm.h"

#include "ChassisWindow.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

namespace vsm9000 {

TPortForm* PortForm = nullptr;

namespace {
constexpr int kRowHeight = 30;
constexpr int kPortColumn = 26;
constexpr int kFirstColumn = 60;

} // namespace

TPortForm::TPortForm(QWidget* owner, const modules::ChassisSlots& chassis) : plat::Form(owner)
{
    setObjectName("PortForm");
    setCaption("Engress Port");
    setBorderStyle(plat::bsNone);
    setClientSize(485, 287);
    QWidget* c = client();
    QFont font = c->font();
    font.setPointSize(10);
    c->setFont(font);
    auto* header = new plat::Panel(c);
    header->setObjectName("Panel2");
    header->setCaption("");
    header->setGeometry(0, 0, 485, 24);
    for (int p = 1; p <= 16; ++p) {
        auto* caption = new QLabel(QString::number(p), header);
        caption->setGeometry(kFirstColumn + kPortColumn * (p - 1), 4, kPortColumn, 16);
    }
    for (int k = 1; k <= kSlots; ++k) {
        auto* row = new plat::Panel(c);
        // Panel2 is the header, so slot 1 is Panel3; FormCreate finds the rows again by this name.
        row->setObjectName(QString("Panel%1").arg(k + 2));
        row->setCaption("");
        row->setGeometry(0, 24 + kRowHeight * (k - 1) + 6, 485, kRowHeight);
        row->hide();
        auto* label = new QLabel(QString("Slot%1").arg(k), row);
        label->setGeometry(8, 6, 48, 18);
        for (int p = 1; p <= 16; ++p) {
            auto* box = new QCheckBox(row);
            box->setObjectName(QString("CheckBox%1").arg(16 * (k - 1) + p));
            box->setGeometry(kFirstColumn + kPortColumn * (p - 1), 6, 18, 18);
            // The order of creation fixes the bit: slot 2, port 3 is CheckBox19 and lands at index
            // 18.
            boxes_.push_back(box);
        }
    }
    PortForm = this;
    FormCreate(chassis);
}

void TPortForm::FormCreate(const modules::ChassisSlots& chassis)
{
    for (int k = 1; k <= kSlots; ++k) {
        if (!chassis.present[k - 1])
            continue; // the slot's panel stays hidden, with its boxes
        if (auto* panel = findChild<plat::Panel*>(QString("Panel%1").arg(k + 2)))
            panel->show();
        const int shown = modules::VisiblePortsOfSlot(chassis, k);
        // With shown at 8, boxes 1 to 8 of the row appear and 9 to 16 are hidden.
        for (int p = 1; p <= 16; ++p)
            if (auto* box = findChild<QCheckBox*>(QString("CheckBox%1").arg(16 * (k - 1) + p)))
                box->setVisible(p <= shown);
    }
}

std::vector<QWidget*> TPortForm::FurtherBoxes() const
{
    // Needs at least one box, which the constructor's loops provide.
    return std::vector<QWidget*>(boxes_.begin() + 1, boxes_.end());
}

std::vector<TPortForm*> AddPickerPages(modules::BuiltForm& built, plat::Form* owner, QWidget* parent, const QRect& area,
                                       devlib::CvSnmpOIDsListviewControl* control, const std::vector<PickerPage>& pages,
                                       const modules::ChassisSlots& chassis)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName("PageControl1");
    tabs->setGeometry(area);
    tabs->show();
    built.widgets["PageControl1"] = tabs;
    std::vector<TPortForm*> pickers;
    for (const PickerPage& p : pages) {
        auto* sheet = new QWidget;
        sheet->setObjectName(p.sheet);
        tabs->addTab(sheet, QString::fromUtf8(p.tab));
        built.widgets[p.sheet] = sheet;
        auto* box = new QScrollArea(sheet);
        box->setObjectName(p.scrollBox);
        box->setWidgetResizable(false);
        box->setGeometry(0, 0, area.width() - 6, area.height() - 30);
        built.widgets[p.scrollBox] = box;
        auto* picker = new TPortForm(owner, chassis);
        picker->setCaption(p.pickerCaption);
        // The form is a window of its own until the Qt::Widget flag makes it a plain child;
        // changing the parent also hides it, hence the show() below.
        picker->setParent(box, Qt::Widget);
        box->setWidget(picker);
        picker->move(0, 0);
        picker->show();
        // Without a control the pages are still built, but their boxes edit no row.
        if (control)
            control->AttachEditor(p.row, picker->CheckBoxes()[0], picker->FurtherBoxes());
        pickers.push_back(picker);
    }
    return pickers;
}

} // namespace vsm9000
