#pragma once
// The port picker: the chassis's 128 ports as check boxes `CheckBox1` .. `CheckBox128` (slot k,
// port p is 16 (k - 1) + p) on the slot panels `Panel3` .. `Panel10`, shown for the chassis that
// hold a module and the ports it has. A form that edits port bit maps embeds one per bit-map
// column and hands the boxes, in order, to its list control's editor of that row.
#include <modules/common/FormDescription.h>
#include <modules/common/PortMap.h>
#include <plat/Form.h>

#include <vector>

class QCheckBox;
class QRect;
class QTabWidget;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

class TPortForm : public plat::Form {
public:
    // The boxes of the chassis's slots as the main window read them.
    TPortForm(QWidget* owner, const modules::ChassisSlots& chassis);

    void FormCreate(const modules::ChassisSlots& chassis);
    // Box n + 1 is bit n of the map.
    const std::vector<QCheckBox*>& CheckBoxes() const { return boxes_; }
    // The boxes after the first, as the list control's editor of a bit-map row takes them.
    std::vector<QWidget*> FurtherBoxes() const;

private:
    std::vector<QCheckBox*> boxes_;
};

extern TPortForm* PortForm;

// A tab sheet that holds a port picker in a scroll box, bound to a port bit-map row.
struct PickerPage {
    const char* sheet;     // the tab sheet ("TS_Egress")
    const char* tab;       // its caption
    const char* scrollBox; // ("SB_Egress")
    const char* pickerCaption;
    int row; // the control's bit-map row
};
// The room a page control of pickers takes: a picker and the tabs above it.
constexpr int kPickerPagesWidth = 497;
constexpr int kPickerPagesHeight = 323;

// Adds the page control `PageControl1` to `parent` at `area`, one sheet per page, each with its
// scroll box holding a picker of the slots `chassis` owned by `owner` at 0,0; the picker's 128
// boxes, in grid order, are the editor of the page's row. Gives the pickers in page order.
std::vector<TPortForm*> AddPickerPages(modules::BuiltForm& built, plat::Form* owner, QWidget* parent, const QRect& area,
                                       devlib::CvSnmpOIDsListviewControl* control, const std::vector<PickerPage>& pages,
                                       const modules::ChassisSlots& chassis);

} // namespace vsm9000
