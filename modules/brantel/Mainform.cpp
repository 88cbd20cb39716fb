/*
 * Runs the program's single pass: the constructor opens the SNMP session and reads the entity and
 * trunk tables into hidden list views, from which it derives the port choices; Dispatch then
 * creates the requested form, passing the window itself as the source of those choices, and blocks
 * until it closes. A close request from outside arrives through the window endpoint and may come
 * before, during or after the modal loop, so CloseRequested and open_ together record what has to
 * end.
 */
#include "Mainform.h"

#include "BrantelForms.h"
#include "BrantelTables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvStatus.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/WindowDirectory.h>

namespace brantel {

TMain_Form* Main_Form = nullptr;

namespace {

// The window directory's side of the hidden main window.
class HiddenWindowEndpoint : public plat::WindowEndpoint {
public:
    explicit HiddenWindowEndpoint(TMain_Form* w) : w_(w) {}
    void raise() override {}
    void close() override { w_->FormClose(); }

private:
    TMain_Form* w_;
};

} // namespace

// Bits run from the highest down, so port = b * 8 + 8 - bit. Bytes 80 00 01 C0 give "Port 1" (0 +
// 8 - 7), "Port 24" (16 + 8 - 0), "S1P1" and "S1P2"; an empty list gives no names.
std::vector<std::string> TrunkMemberNames(const std::string& portListHex)
{
    const devlib::CvBinaryString bytes(portListHex);
    auto byte = [&bytes](size_t i) { return i < bytes.Length() ? bytes.Data()[i] : uint8_t(0); };
    std::vector<std::string> names;
    for (size_t b = 0; b < 3; ++b)
        for (int bit = 7; bit >= 0; --bit)
            if (byte(b) & (1u << bit))
                names.push_back("Port " + std::to_string(b * 8 + 8 - size_t(bit)));
    if (byte(3) & 0x80)
        names.push_back("S1P1");
    if (byte(3) & 0x40)
        names.push_back("S1P2");
    return names;
}

TMain_Form::TMain_Form(const modules::ModuleArguments& args)
    : ReadCommunity(args.readCommunity), WriteCommunity(args.writeCommunity), TableParameter(args.table)
{
    AgentAddress = args.address;
    setObjectName("Main_Form");
    setCaption(kWindowTitle);
    Main_Form = this;
    // The static pointer keeps the endpoint beyond this window's life, until another main window
    // replaces it. The destructor therefore drops the registration first, before the window it
    // points to goes away.
    static HiddenWindowEndpoint* endpoint = nullptr;
    delete endpoint;
    endpoint = new HiddenWindowEndpoint(this);
    try {
        registration_ = plat::registerWindow(kWindowTitle, *endpoint);
    } catch (const std::exception&) {
        // Without the window directory the program still shows its form.
    }
    LV_PortInfo = new plat::ListView(client());
    LV_PortInfo->setObjectName("LV_PortInfo");
    LV_PortTrunk = new plat::ListView(client());
    LV_PortTrunk->setObjectName("LV_PortTrunk");

    // 2. The session, with the status texts of the VSM-7422 module.
    devlib::CvSessionTraits traits;
    traits.statusTexts = devlib::kManagerStatusTexts;
    // Must precede buildPortLists, whose two readers query the switch.
    devlib::CreateSnmpSession(AgentAddress, ReadCommunity, WriteCommunity, traits);
    // 3. The port lists.
    buildPortLists();
}

TMain_Form::~TMain_Form()
{
    registration_.reset();
    if (Main_Form == this)
        Main_Form = nullptr;
    std::fill(ReadCommunity.begin(), ReadCommunity.end(), '\0');
    std::fill(WriteCommunity.begin(), WriteCommunity.end(), '\0');
}

void TMain_Form::buildPortLists()
{
    // Every port of class 10 after the first two entity rows, numbered in their order.
    PortOptions.Clear();
    PortOptions.Add(0, "All Port");
    SlotPortsShown = 0;
    EntityReader = new devlib::CvSnmpOIDsListviewControl(this, this);
    EntityReader->setObjectName("EntityReader");
    EntityReader->Attach(LV_PortInfo, BrantelEntityOIDs, devlib::CV_MODE_TABLE, 0);
    EntityReader->SetFlags(devlib::CV_FLAG_QUIET_FAIL);
    EntityReader->Refresh(1);
    EntityReader->Wait(1, 0);
    int n = 1;
    // With two entity rows or fewer the loop does not run, leaving "All Port" as the sole choice.
    for (int i = 2; i < LV_PortInfo->items().count(); ++i) {
        const plat::ListItem* item = LV_PortInfo->items().item(i);
        // Subitems start at the table's second row, hence the minus 1: class, row 3, is
        // subItem(2). It has no label list, so the number is compared as text.
        if (item->subItem(kEntityRowClass - 1) != "10")
            continue;
        const std::string name = item->subItem(kEntityRowName - 1);
        PortOptions.Add(n++, name);
        if (name == "S1P1")
            SlotPortsShown = 1;
        else if (name == "S1P2")
            SlotPortsShown = 2;
    }

    // The ports free of enabled trunks.
    TrunkReader = new devlib::CvSnmpOIDsListviewControl(this, this);
    TrunkReader->setObjectName("TrunkReader");
    TrunkReader->Attach(LV_PortTrunk, BrantelTrunkOIDs, devlib::CV_MODE_TABLE, 0);
    TrunkReader->SetFlags(devlib::CV_FLAG_QUIET_FAIL);
    TrunkReader->Refresh(1);
    TrunkReader->Wait(1, 0);
    // Copied only once PortOptions is complete. Members are then removed by name, so
    // TrunkMemberNames must spell ports as the switch's entity names do.
    FreePortOptions.Assign(PortOptions);
    for (int i = 0; i < LV_PortTrunk->items().count(); ++i) {
        const plat::ListItem* item = LV_PortTrunk->items().item(i);
        if (item->subItem(kTrunkRowState - 1) != "Enabled")
            continue;
        for (const std::string& member : TrunkMemberNames(item->subItem(kTrunkRowPortList - 1)))
            FreePortOptions.Remove(member);
    }
}

bool TMain_Form::Dispatch()
{
    plat::Form* form = CreateBrantelForm(TableParameter, *this);
    if (!form) {
        plat::ShowMessage("The Table Parameter is wrong !");
        return false;
    }
    open_ = form;
    // A close request that came before this point skips showing the form, yet it is still freed
    // and the result is still true.
    if (!CloseRequested)
        form->showModal();
    open_ = nullptr;
    delete form;
    return true;
}

void TMain_Form::FormClose()
{
    CloseRequested = true;
    // Without a running modal loop only the flag is set, and Dispatch acts on it later.
    if (open_ && open_->isModal())
        open_->setModalResult(plat::mrCancel);
}

} // namespace brantel
