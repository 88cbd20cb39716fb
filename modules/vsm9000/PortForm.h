#pragma once
// The port picker: the chassis's 128 ports as check boxes `CheckBox1` .. `CheckBox128` (slot k,
// port p is 16 (k - 1) + p) on the slot panels `Panel3` .. `Panel10`, shown for the chassis that
// hold a module and the ports it has. A form that edits port bit maps embeds one per bit-map
// column and hands the boxes, in order, to its list control's editor of that row.
#include <vector>

#include <PortMap.h>
#include <plat/Form.h>

class QCheckBox;

namespace plat {
class Panel;
}

namespace vsm9000 {

class TPortForm : public plat::Form {
public:
    // The chassis as the main window read them.
    explicit TPortForm(QWidget* owner);
    TPortForm(QWidget* owner, const modules::ChassisSlots& chassis);

    void FormCreate(const modules::ChassisSlots& chassis);
    // Box n + 1 is bit n of the map.
    const std::vector<QCheckBox*>& CheckBoxes() const { return boxes_; }
    // The boxes after the first, as the list control's editor of a bit-map row takes them.
    std::vector<QWidget*> FurtherBoxes() const;

private:
    std::vector<plat::Panel*> slotPanels_;
    std::vector<QCheckBox*> boxes_;
};

extern TPortForm* PortForm;

}  // namespace vsm9000
