#include "VlanForms.h"

#include "Forwarding.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/PortMap.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>
#include <plat/Controls.h>

#include <QCheckBox>
#include <QWidget>

namespace vsm7421g {

std::vector<QCheckBox*> CreatePortMapBoxes(QWidget* parent, const std::string& prefix, int left, int top)
{
    std::vector<QCheckBox*> boxes = modules::CreateSwitchPortBoxes(parent, prefix, left, top);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const int n = int(i) + 1;
        const QString suffix = n <= 22 ? QStringLiteral("P%1").arg(n)
                                       : QStringLiteral("Slot%1P%2").arg((n - 23) / 2 + 1).arg((n - 23) % 2 + 1);
        boxes[i]->setObjectName(QString::fromStdString(prefix) + suffix);
    }
    return boxes;
}

int PortMapBoxesHeight()
{
    // "Base": two rows of boxes; "Slot1", "Slot2": one row each; 4 pixels between the groups.
    return (2 * 20 + 26) + (20 + 26) + (20 + 26) + 8;
}

void BindPortMap(devlib::CvSnmpOIDsListviewControl* control, int row, const std::vector<QCheckBox*>& boxes,
                 const TSwitchWindow* sw)
{
    if (!control || boxes.empty())
        return;
    control->AttachEditor(row, boxes[0], std::vector<QWidget*>(boxes.begin() + 1, boxes.end()));
    std::vector<uint8_t> present(size_t(kPortCount), 1);
    if (sw)
        present = sw->PortPresent;
    control->SetEditorState(row, 0, &present);
}

int MakeRoomUnderEditors(QWidget* page, QWidget* list, int height)
{
    const int listBottom = list->geometry().bottom();
    const int listRight = list->geometry().right();
    list->resize(list->width(), list->height() - height);
    int lowest = list->geometry().bottom();
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == list || w->y() <= listBottom || w->x() > listRight)
            continue;
        w->move(w->x(), w->y() - height);
        if (w->isVisibleTo(page))
            lowest = std::max(lowest, w->geometry().bottom());
    }
    // The list keeps to its new height above what now stands under it.
    plat::setAnchors(list, plat::akLeft | plat::akTop | plat::akRight);
    return lowest + 6;
}

void AttachVlanTableLinks(plat::Form* owner, const std::vector<VlanTableButtons>& lists, TSwitchWindow* sw)
{
    // One forwarding form and one filter form serve every list of the owner; in the VLAN modes
    // they read nothing until a link shows them for a VLAN.
    auto* forwarding = new TForwardingForm(owner, sw);
    auto* filtering = new TMACFilteringForm(owner, sw);
    for (const VlanTableButtons& l : lists) {
        if (!l.vlans)
            continue;
        // The VLAN ID of row 0 fills the target's VLAN ID and filters its list ("0=" + VLAN ID).
        if (l.forwarding)
            l.vlans->AttachLink(0, 1, "0=$0", forwarding->Entries, forwarding, 0, l.forwarding, "0",
                                {forwarding->ST_VLANID});
        if (l.macFiltering)
            l.vlans->AttachLink(0, 1, "0=$0", filtering->Entries, filtering, 0, l.macFiltering, "0",
                                {filtering->ST_VLANID});
    }
}

} // namespace vsm7421g
