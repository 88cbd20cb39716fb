/*
 * Builds a dialog over two SNMP groups: the radio settings, edited in place and written on OK, and
 * the list of MAC addresses, moved to or from the device one record at a time. The constructor
 * creates the widgets first, and the OnCreate handler then binds the groups to them and does the
 * first read. The list widget is the single store of addresses: adding, deleting, loading and
 * reading back change it, and a download sends its entries in order. Each of those changes ends in
 * listChanged, which keeps the Download button in step. Successful writes in either group are
 * reported to the host window.
 */
#include "AdvancedForm.h"

#include "IniAppearance.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvConvert.h>
#include <modules/common/FormDescription.h>
#include <modules/skylane/core/ApObjects.h>
#include <modules/skylane/core/MessageTables.h>
#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/QtText.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>

namespace skylane {

using namespace devlib;

namespace {

// These values are the row numbers passed to AttachControl and AddRowConstraint for AdvancedOids,
// so their order has to follow that table.
enum AdvancedRow { arRts, arFragmentation, arPreamble, arSsidBroadcast, arAuthMac };

// Takes bare digits only, since DownloadMacs appends the text unchanged to its record:
// "00a0c9112233" passes, "00:a0:c9:11:22:33" does not.
bool isMacText(const std::string& t)
{
    return t.size() == 12 && t.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Gives four digits, high byte first: 300 becomes "012c". The mask keeps the value to 16 bits, so
// the digits and the terminating zero fit the five-character buffer.
std::string hex4(unsigned v)
{
    char buf[5];
    std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFFu);
    return buf;
}

} // namespace

TAdvancedForm::TAdvancedForm(TChildFormHost& host) : plat::Form(host.HostWindow()), host_(host)
{
    setObjectName("AdvancedForm");
    setCaption("Wireless Advance");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    auto* outer = new QVBoxLayout(client());

    auto* top = new QHBoxLayout;
    auto* threshold = new QGroupBox("Threshold", client());
    threshold->setObjectName("GB_Threshold");
    auto* tForm = new QFormLayout(threshold);
    ED_RTS = new QLineEdit(threshold);
    ED_RTS->setObjectName("ED_RTS");
    ED_Fragmentation = new QLineEdit(threshold);
    ED_Fragmentation->setObjectName("ED_Fragmentation");
    tForm->addRow("RTS :", ED_RTS);
    tForm->addRow("Fragmentation :", ED_Fragmentation);
    top->addWidget(threshold);
    auto* radio = new QFormLayout;
    CB_PreambleType = new QComboBox(client());
    CB_PreambleType->setObjectName("CB_PreambleType");
    CB_SSIDBroadcast = new QComboBox(client());
    CB_SSIDBroadcast->setObjectName("CB_SSIDBroadcast");
    radio->addRow("Preamble Type :", CB_PreambleType);
    radio->addRow("SSID Broadcasting:", CB_SSIDBroadcast);
    top->addLayout(radio);
    outer->addLayout(top);

    auto* macs = new QGroupBox("Authrized Mac Address", client());
    macs->setObjectName("GB_MacAddress");
    auto* grid = new QGridLayout(macs);
    ED_MacAddress = new QLineEdit(macs);
    ED_MacAddress->setObjectName("ED_MacAddress");
    LB_MacAddress = new QListWidget(macs);
    LB_MacAddress->setObjectName("LB_MacAddress");
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(text, macs);
        b->setObjectName(name);
        return b;
    };
    BT_Add = button("BT_Add", "Add");
    BT_Delete = button("BT_Delete", "Delete");
    BT_Load = button("BT_Load", "Load from file");
    BT_Get = button("BT_Get", "Get from device");
    BT_Download = button("BT_Download", "Download");
    CB_AuthMacEnable = new QCheckBox("Enable Auth. Table", macs);
    CB_AuthMacEnable->setObjectName("CB_AuthMacEnable");
    grid->addWidget(ED_MacAddress, 0, 0);
    grid->addWidget(LB_MacAddress, 1, 0, 6, 1);
    grid->addWidget(BT_Add, 0, 1);
    grid->addWidget(BT_Delete, 1, 1);
    grid->addWidget(BT_Load, 2, 1);
    grid->addWidget(BT_Get, 3, 1);
    grid->addWidget(BT_Download, 4, 1);
    grid->addWidget(CB_AuthMacEnable, 5, 1);
    outer->addWidget(macs);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    BT_AdvancedRefresh = new QPushButton("Refresh", client());
    BT_AdvancedRefresh->setObjectName("BT_AdvancedRefresh");
    BT_AdvancedOk = new QPushButton("OK", client());
    BT_AdvancedOk->setObjectName("BT_AdvancedOk");
    bottom->addWidget(BT_AdvancedRefresh);
    bottom->addWidget(BT_AdvancedOk);
    outer->addLayout(bottom);

    modules::CloseOnEscape(this);
    connect(BT_AdvancedRefresh, &QPushButton::clicked, this, [this] { advanced_->Refresh(0); });
    connect(BT_AdvancedOk, &QPushButton::clicked, this, [this] {
        const CvClickScope click(this);
        // A change refused because the last read failed stays in the form, said, for the user
        // to read again and keep or drop; otherwise the form closes, written or not.
        if (WriteSettings())
            setModalResult(plat::mrOk);
    });
    connect(BT_Add, &QPushButton::clicked, this, [this] { AddMac(); });
    connect(BT_Delete, &QPushButton::clicked, this, [this] { DeleteMac(); });
    connect(BT_Load, &QPushButton::clicked, this, [this] { LoadMacs(); });
    connect(BT_Download, &QPushButton::clicked, this, [this] { DownloadMacs(); });
    connect(BT_Get, &QPushButton::clicked, this, [this] { GetMacs(); });

    // The groups are bound here, after the widgets they attach to exist. Attaching and
    // constraining come before the first Refresh, so that the values read have controls to appear
    // in.
    OnCreate = [this](QObject*) {
        ApplyIniAppearance(this, "AdvancedForm", host_.IniPath(), host_.ProgramDir());
        rules_ = new CvEditConstraint(this, true);
        rules_->AddMacAddress(ED_MacAddress);
        auto edits = [this](OidDescriptor* table) {
            auto* c = new CvSnmpSVIOIDsEditsControl(this, this);
            c->Bind(table);
            c->SetFlags(CV_FLAG_SCALAR0);
            c->hide();
            return c;
        };
        advanced_ = edits(AdvancedOids);
        advanced_->AttachControl(arRts, ED_RTS);
        advanced_->AttachControl(arFragmentation, ED_Fragmentation);
        advanced_->AttachControl(arPreamble, CB_PreambleType);
        advanced_->AttachControl(arSsidBroadcast, CB_SSIDBroadcast);
        advanced_->AttachControl(arAuthMac, CB_AuthMacEnable);
        advanced_->AddRowConstraint(arRts, 4, 128, 2346, false);
        advanced_->AddRowConstraint(arFragmentation, 4, 256, 2346, false);
        macs_ = edits(AuthorizedMacOids);
        advanced_->Refresh(0);
        // The list starts empty; from here on listChanged decides the button's state.
        BT_Download->setEnabled(false);
    };
    doCreate();
}

// advanced_ stays null until OnCreate has run, and until then nothing counts as typed.
bool TAdvancedForm::Typed() const
{
    return advanced_ && advanced_->AnyTyped();
}

// Keeps the order of the list, because DownloadMacs derives each entry's index from its position.
std::vector<std::string> TAdvancedForm::MacList() const
{
    std::vector<std::string> out;
    for (int i = 0; i < LB_MacAddress->count(); ++i)
        out.push_back(plat::fromQ(LB_MacAddress->item(i)->text()));
    return out;
}

void TAdvancedForm::listChanged()
{
    BT_Download->setEnabled(LB_MacAddress->count() > 0);
}

// True means the form may close, not that something was written: it is also returned when nothing
// was typed and when the write itself failed.
bool TAdvancedForm::WriteSettings()
{
    // What the user changed is told by the group's record: a change of SSID broadcasting is one
    // as well, or OK would drop it without a word.
    if (!Typed())
        return true;
    // Has to be asked before Apply, so that a refused change sends nothing and stays in the form.
    if (advanced_->RefusedForFailedRead())
        return false;
    advanced_->Apply(1, 0, 0);
    // Wait gives the outcome of the Apply above; the host hears of the change only when it did not
    // fail.
    if (advanced_->Wait(1, 0) != CV_STATE_FAILED)
        host_.NoteAdvancedChanged();
    return true;
}

void TAdvancedForm::AddMac()
{
    // Only whole addresses go in, so that Download never sends a malformed record.
    const QString text = ED_MacAddress->text();
    if (!isMacText(plat::fromQ(text)) || LB_MacAddress->count() >= kMaxEntries)
        return;
    // Case is ignored, so "00A0C9112233" is a duplicate of "00a0c9112233" and is dropped without a
    // message.
    for (int i = 0; i < LB_MacAddress->count(); ++i)
        if (LB_MacAddress->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return;
    LB_MacAddress->addItem(text);
    listChanged();
}

void TAdvancedForm::DeleteMac()
{
    QListWidgetItem* item = LB_MacAddress->currentItem();
    // A list widget can have a current item that is not selected, so both are checked before
    // anything is removed.
    if (!item || !item->isSelected()) {
        plat::ShowMessage(UtilityMessageTable[umNoMacSelected]);
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    delete item;
    listChanged();
}

// The old list is cleared only after the file has been read, so cancelling the dialog or a failed
// read leaves it as it was.
void TAdvancedForm::LoadMacs()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogKind::Open;
    const std::optional<std::string> path = plat::fileDialog(this, request);
    if (!path)
        return;
    std::string text;
    std::string error;
    if (!plat::readFile(*path, text, &error)) {
        plat::ShowMessage(error);
        return;
    }
    // Lines of twelve hexadecimal digits after trimming; blank and malformed lines are left out.
    LB_MacAddress->clear();
    QByteArray bytes = QByteArray::fromStdString(text);
    QTextStream in(&bytes, QIODevice::ReadOnly);
    while (!in.atEnd() && LB_MacAddress->count() < kMaxEntries) {
        const QString line = in.readLine().trimmed();
        if (isMacText(plat::fromQ(line)))
            LB_MacAddress->addItem(line);
    }
    listChanged();
}

// Sends one record and waits for the outcome. With storeAnswer set, GetMacs afterwards decodes the
// reply from the value of AuthorizedMacOids[0].
bool TAdvancedForm::setMacRecord(const std::string& hex, bool storeAnswer)
{
    // The record is the command of the button pressed: a request for one entry of the list (Get),
    // or one entry of the list the user made by adding, loading and deleting (Download).
    macs_->SetCommand(0, hex);
    macs_->Apply(0, 0, storeAnswer ? 1 : 0);
    return macs_->Wait(1, 0) != CV_STATE_FAILED;
}

void TAdvancedForm::DownloadMacs()
{
    const CvClickScope click(this);
    const std::vector<std::string> list = MacList();
    const unsigned n = unsigned(list.size());
    // Starts false for an empty list, so the success message can't appear when nothing was sent.
    bool all = n > 0;
    for (unsigned i = 1; i <= n; ++i) {
        // Command, count, index from 1, then address: the second of three entries, 00a0c9112233,
        // goes out as "0100" "0003" "0002" "00a0c9112233". A failed entry doesn't stop the rest;
        // it only withholds the final message.
        if (setMacRecord("0100" + hex4(n) + hex4(i) + list[i - 1], false))
            host_.NoteAdvancedChanged();
        else
            all = false;
    }
    if (all)
        plat::ShowMessage(UtilityMessageTable[umDownloadOk]);
}

void TAdvancedForm::GetMacs()
{
    LB_MacAddress->clear();
    // Called before the first request as well, so that Download is already disabled if that
    // request fails and the method returns early.
    listChanged();
    auto request = [](unsigned index) {
        const std::string h = hex4(index);
        // The index goes low byte first here, while DownloadMacs sends it high byte first: entry
        // 258, "0102" from hex4, is requested as "0201". The record has 24 digits, as in a
        // download.
        return "02000000" + h.substr(2, 2) + h.substr(0, 2) + "000000000000";
    };
    if (!setMacRecord(request(1), true))
        return;
    auto answer = DecodeAuthorizedMacAnswer(ValueBytes(AuthorizedMacOids[0]));
    // The first request serves only to learn the count; the loop asks for entry 1 again. An answer
    // that can't be decoded counts as zero entries.
    unsigned count = answer ? answer->count : 0;
    for (unsigned i = 1; i <= count && i <= unsigned(kMaxEntries); ++i) {
        // An entry that fails or can't be decoded is skipped, so the list may end up shorter than
        // the count.
        if (!setMacRecord(request(i), true))
            continue;
        answer = DecodeAuthorizedMacAnswer(ValueBytes(AuthorizedMacOids[0]));
        if (!answer)
            continue;
        // Each answer carries the count anew, so the loop's end follows the device if its list
        // changes during the read.
        count = answer->count;
        LB_MacAddress->addItem(plat::toQ(MacToText(answer->mac.data())));
    }
    listChanged();
}

} // namespace skylane
