/*
 * Lists the access points a device hears in a modal dialog and keeps the list fresh by a button or
 * a timer. Opening reads and saves the bridge mode, writes another one and runs the first scan;
 * closing writes the saved mode back. Each request goes through one control over the shared table
 * SiteSurveyOids, whose selected flags say which rows take part, so a selection comes before each
 * request. The derived constructors finish their own widgets before calling doCreate(), which sets
 * the opening steps going.
 */
#include "SiteSurveyForm.h"

#include "IniAppearance.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/ListView.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace skylane {

using namespace devlib;

namespace {

// The values are row numbers in SiteSurveyOids, so their order must follow that table.
enum SurveyRow { srBridgeMode, srUpload, srKnownAps };
static_assert(srKnownAps == TSiteListForm::KnownApsRow);

// Selects exactly the rows given.
void selectRows(std::initializer_list<int> rows)
{
    // The flags live in the shared table and keep what the previous request set, so they are all
    // cleared first.
    for (int r = srBridgeMode; r <= srKnownAps; ++r)
        SiteSurveyOids[r].selected = 0;
    for (int r : rows)
        SiteSurveyOids[r].selected = 1;
}

const char* modeLabel(int value)
{
    // The table ends at the entry whose label is null. A value without an entry gives an empty
    // string, not a null pointer.
    for (const OidLabel* l = kBridgeModeLabels; l->label; ++l)
        if (l->value == value)
            return l->label;
    return "";
}

} // namespace

TSiteListForm::TSiteListForm(TChildFormHost& host, const char* name, const char* caption, const std::string& bssid,
                             int mode, bool matchBssid)
    : plat::Form(host.HostWindow()), host_(host), bssid_(bssid), mode_(mode), matchBssid_(matchBssid)
{
    setObjectName(name);
    setCaption(caption);
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    auto* box = new QVBoxLayout(client());
    LV_Sites = new plat::ListView(client());
    LV_Sites->setObjectName("LV_Sites");
    LV_Sites->setViewStyle(plat::vsReport);
    LV_Sites->setRowSelect(true);
    // The order must match KnownApColumns(): its element 0 becomes the caption and the rest the
    // sub-items, and Scan() compares element 1 as the BSSID.
    for (const char* column : {"SSID", "BSSID", "RSSI", "Link Quality", "Channel", "WEP", "Type", "Preamble"})
        LV_Sites->addColumn(column, plat::ListView::kWidthOfTexts);
    box->addWidget(LV_Sites);
    buttons_ = new QWidget(client());
    auto* row = new QHBoxLayout(buttons_);
    row->addStretch();
    box->addWidget(buttons_);
    // Created here but left out of the layout: each derived form adds it at its own place in the
    // row, after the stretch that pushes the buttons to the right.
    BT_Close = new QPushButton("Close", buttons_);
    BT_Close->setObjectName("BT_Close");
    plat::setButtonModalResult(BT_Close, plat::mrCancel);
    setClientSize(720, 260);

    OnCreate = [this](QObject*) { open(); };
    OnClose = [this](QObject*, plat::CloseAction&) { restore(); };
}

void TSiteListForm::open()
{
    ApplyIniAppearance(this, objectName().toStdString(), host_.IniPath(), host_.ProgramDir());
    control_ = new CvSnmpOIDsVisualControl(this, this);
    control_->Bind(SiteSurveyOids, CV_MODE_SCALAR, 0);
    control_->SetFlags(CV_FLAG_SCALAR0);
    control_->SetTimeout(1000);
    control_->hide();
    selectRows({srBridgeMode});
    control_->Refresh(0);
    // Leaving here keeps savedMode_ unset, so restore() will write nothing.
    if (control_->Wait(1, 0) == CV_STATE_FAILED)
        return;
    // The mode as read, to put back at the end (none when the read gave no value).
    savedMode_ = control_->Record().Field(srBridgeMode);
    // Both rows are selected together so that the single Apply() carries the mode and the upload
    // command.
    selectRows({srBridgeMode, srUpload});
    control_->SetCommand(srBridgeMode, modeLabel(3));
    control_->SetCommand(srUpload, "1");
    control_->Apply(0, 0, 0);
    if (control_->Wait(1, 0) != CV_STATE_FAILED)
        Scan();
}

void TSiteListForm::restore()
{
    // Without the mode read at opening there is nothing known to put back.
    if (!savedMode_.Known() || !control_)
        return;
    // Taking the value out empties savedMode_, so a second close does not write the mode again.
    const std::string mode = std::exchange(savedMode_, devlib::CvField{}).value;
    selectRows({srBridgeMode, srUpload});
    control_->SetCommand(srBridgeMode, mode);
    control_->SetCommand(srUpload, "1");
    control_->Apply(0, 0, 0);
    control_->Wait(1, 0);
}

bool TSiteListForm::Scan()
{
    // A click or timer tick that comes during a running request is dropped, so the row selection
    // is not changed under it.
    if (!control_ || control_->State() == CV_STATE_BUSY)
        return false;
    selectRows({srKnownAps});
    control_->Refresh(0);
    if (control_->Wait(1, 0) == CV_STATE_FAILED)
        return false;
    const std::string raw = ValueBytes(SiteSurveyOids[srKnownAps]);
    // Cleared only once the read has succeeded. The rows and shown_ are emptied together because
    // SelectedRecord() pairs them by index.
    LV_Sites->items().clear();
    shown_.clear();
    for (const KnownApRecord& r : DecodeKnownAps(raw)) {
        if (!KnownApListed(r, mode_))
            continue;
        const std::vector<std::string> columns = KnownApColumns(r);
        if (matchBssid_ && columns[1] != bssid_)
            continue;
        plat::ListItem* item = LV_Sites->items().add();
        item->setCaption(columns[0]);
        item->setSubItems({columns.begin() + 1, columns.end()});
        // Added only for listed records: if the second of three is filtered out, row 1 and
        // shown_[1] both hold the third.
        shown_.push_back(r);
    }
    return true;
}

std::optional<KnownApRecord> TSiteListForm::SelectedRecord() const
{
    const plat::ListItem* item = LV_Sites->selected();
    // The index is checked against shown_ as well, so a row without a record gives no value.
    if (!item || item->index() < 0 || size_t(item->index()) >= shown_.size())
        return std::nullopt;
    return shown_[size_t(item->index())];
}

TSiteSurveyForm::TSiteSurveyForm(TChildFormHost& host, const std::string& bssid, int mode)
    : TSiteListForm(host, "SiteSurveyForm", "Site Survey", bssid, mode, false)
{
    auto* row = static_cast<QHBoxLayout*>(buttons()->layout());
    BT_Refresh = new QPushButton("Refresh", buttons());
    BT_Refresh->setObjectName("BT_Refresh");
    BT_Select = new QPushButton("Select", buttons());
    BT_Select->setObjectName("BT_Select");
    plat::setButtonModalResult(BT_Select, plat::mrOk);
    row->addWidget(BT_Refresh);
    row->addWidget(BT_Select);
    row->addWidget(BT_Close);
    connect(BT_Refresh, &QPushButton::clicked, this, [this] { Scan(); });
    doCreate();
}

TLinkQualityForm::TLinkQualityForm(TChildFormHost& host, const std::string& bssid, int mode)
    : TSiteListForm(host, "LinkQualityForm", "Link Quality", bssid, mode, true)
{
    static_cast<QHBoxLayout*>(buttons()->layout())->addWidget(BT_Close);
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    RefreshTimer->setInterval(3000);
    connect(RefreshTimer, &QTimer::timeout, this, [this] { Scan(); });
    doCreate();
    RefreshTimer->start();
    // The capture copies the base handler before the assignment replaces it, so inherited runs
    // restore() and not this lambda. The timer stops first, so no tick starts a scan once the mode
    // is being put back.
    OnClose = [this, inherited = OnClose](QObject* sender, plat::CloseAction& action) {
        RefreshTimer->stop();
        inherited(sender, action);
    };
}

} // namespace skylane
