// The Encryption page of the main window: WEP type, active key, authentication, and the four keys,
// typed in hexadecimal or derived from a pass phrase. Keys are never shown as read: after every
// read the edits hold zero bytes, and only completely entered keys are written.
#include "MainForm.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/skylane/core/ApObjects.h>
#include <plat/Controls.h>
#include <plat/QtText.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdio>

namespace skylane {

using namespace devlib;

namespace {

std::string hexByte(uint8_t b)
{
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

void setEcho(QLineEdit* e, bool clear)
{
    plat::setPasswordChar(e, clear ? QChar() : QChar('*'));
}

} // namespace

void TMainForm::buildEncryptionPage(QWidget* page)
{
    auto* box = new QVBoxLayout(page);
    auto* group = new QGroupBox("WEP Privacy", page);
    group->setObjectName("GB_WepPrivacy");
    auto* grid = new QGridLayout(group);
    auto combo = [&](const char* name, const char* labelName, const char* text, int row) {
        auto* c = new QComboBox(group);
        c->setObjectName(name);
        auto* l = new QLabel(text, group);
        l->setObjectName(labelName);
        grid->addWidget(l, row, 0);
        grid->addWidget(c, row, 1, 1, 2);
        return c;
    };
    CB_WepType = combo("CB_WepType", "LB_WepType", "WEP Type :", 0);
    CB_ActiveKey = combo("CB_ActiveKey", "LB_ActiveKey", "Active Key ID :", 1);
    CB_AuthType = combo("CB_AuthType", "LB_AuthType", "Authentication Type :", 2);
    CK_QuickKey = new QCheckBox("Quick Key (type in ASCII Code):", group);
    CK_QuickKey->setObjectName("CK_QuickKey");
    ED_QuickKey = new QLineEdit(group);
    ED_QuickKey->setObjectName("ED_QuickKey");
    plat::setPasswordChar(ED_QuickKey, '*');
    grid->addWidget(CK_QuickKey, 3, 0, 1, 2);
    grid->addWidget(ED_QuickKey, 3, 2);
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        auto* label = new QLabel(plat::toQ("Key " + n + " :"), group);
        label->setObjectName(plat::toQ("LB_Key" + n));
        ED_Key[k] = new QLineEdit(group);
        ED_Key[k]->setObjectName(plat::toQ("ED_Key" + n));
        plat::setPasswordChar(ED_Key[k], '*');
        PL_Key[k] = new plat::Panel(group);
        PL_Key[k]->setObjectName(plat::toQ("PL_Key" + n));
        PL_Key[k]->setBevelOuter(plat::bvNone);
        auto* bytes = new QHBoxLayout(PL_Key[k]);
        bytes->setContentsMargins(0, 0, 0, 0);
        bytes->setSpacing(1);
        for (int j = 0; j < kKeyBytes; ++j) {
            auto* e = new QLineEdit(PL_Key[k]);
            e->setObjectName(plat::toQ("Edit" + std::to_string(kKeyBytes * k + j + 1)));
            plat::setPasswordChar(e, '*');
            e->setMaximumWidth(28);
            bytes->addWidget(e);
            KeyByte[k][j] = e;
        }
        grid->addWidget(label, 4 + k, 0);
        // The key's edit covers its byte panel.
        grid->addWidget(PL_Key[k], 4 + k, 1, 1, 2);
        grid->addWidget(ED_Key[k], 4 + k, 1, 1, 2);
    }
    box->addWidget(group);
    box->addStretch();

    // The choices themselves are told as typed by the group's record (TMainForm::Typed).
    for (QComboBox* box : {CB_WepType, CB_ActiveKey})
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] {
            UpdateWepKeyEdits(true);
            ShowWepKeys(true);
        });
    connect(CK_QuickKey, &QCheckBox::clicked, this, [this] {
        if (!quickKeyHandlers_)
            return;
        UpdateWepKeyEdits(false);
        ShowWepKeys(true);
    });
    connect(ED_QuickKey, &QLineEdit::textChanged, this, [this] {
        if (quickKeyHandlers_)
            ShowWepKeys(true);
    });
    // Only the user's own keys make the pass phrase an entry (textEdited is never the program's).
    connect(ED_QuickKey, &QLineEdit::textEdited, this, [this] { quickKeyEntered_ = true; });
}

void TMainForm::bindPrivacy()
{
    for (int k = 0; k < 4; ++k) {
        // The layout is chosen once: the key's edit unless the INI file hid it.
        singleLayout_[k] = !ED_Key[k]->isHidden();
        if (singleLayout_[k]) {
            PL_Key[k]->hide();
            privacy_->AttachControl(prKey1 + k, ED_Key[k]);
        } else {
            std::vector<QWidget*> further(KeyByte[k] + 1, KeyByte[k] + kKeyBytes);
            privacy_->AttachControl(prKey1 + k, KeyByte[k][0], further);
        }
    }
    privacy_->AttachControl(prKeyId, CB_ActiveKey);
    privacy_->AttachControl(prWepEnabled, CB_WepType);
    privacy_->AttachControl(prAuthentication, CB_AuthType);
    UpdateWepKeyEdits(false);
}

int TMainForm::wepKeyLength() const
{
    switch (CB_WepType->currentIndex()) {
    case 1: return 5;
    case 2: return 13;
    default: return 0;
    }
}

std::string TMainForm::KeyLengthUnknownText() const
{
    const std::string reason = UnknownReason(privacy_->Record().Field(prWepEnabled));
    return reason.empty() ? "Key length unknown" : "Key length unknown: " + reason;
}

int TMainForm::activeKey() const
{
    return CB_ActiveKey->currentIndex() - 1; // -1: none
}

std::vector<QLineEdit*> TMainForm::keyEdits(int index) const
{
    if (singleLayout_[index])
        return {ED_Key[index]};
    return {KeyByte[index], KeyByte[index] + kKeyBytes};
}

void TMainForm::UpdateWepKeyEdits(bool resetQuickKey)
{
    const int length = wepKeyLength();
    const int active = activeKey();
    CK_QuickKey->setEnabled(length > 0 && active >= 0);
    if (resetQuickKey && !CK_QuickKey->isEnabled()) {
        const QSignalBlocker block(CK_QuickKey);
        CK_QuickKey->setChecked(false);
    }
    const bool inUse = CK_QuickKey->isEnabled() && CK_QuickKey->isChecked();
    // A WEP type the box does not show (its read failed, or answered what it cannot show) leaves
    // the key length unknown: the key edits say why, never a length.
    const QString why = CB_WepType->currentIndex() < 0 ? plat::toQ(KeyLengthUnknownText()) : QString();
    for (int k = 0; k < 4; ++k) {
        for (QLineEdit* e : keyEdits(k))
            e->setPlaceholderText(why);
        if (singleLayout_[k]) {
            // Without a key length the rule takes no typed character.
            privacy_->AddRowConstraint(prKey1 + k, length > 0 ? 2 * length : -2, 0, 0, true);
            setEcho(ED_Key[k], inUse);
            ED_Key[k]->setEnabled(k == active && !inUse);
        } else {
            privacy_->AddRowConstraint(prKey1 + k, 2, 0, 0, true);
            for (int j = 0; j < kKeyBytes; ++j) {
                setEcho(KeyByte[k][j], inUse && j < length);
                KeyByte[k][j]->setEnabled(k == active && j < length && !inUse);
            }
        }
    }
    ED_QuickKey->setEnabled(CK_QuickKey->isChecked());
}

bool TMainForm::quickKeyInUse() const
{
    return CK_QuickKey->isEnabled() && CK_QuickKey->isChecked() && !ED_QuickKey->text().isEmpty();
}

std::vector<uint8_t> TMainForm::derivedWepKeys() const
{
    std::vector<uint8_t> derived(size_t(4 * kKeyBytes), 0);
    if (const int length = wepKeyLength(); length > 0)
        QuickKeyToWepKeys(plat::fromQ(ED_QuickKey->text()), length, derived.data());
    return derived;
}

void TMainForm::GiveDerivedWepKeys()
{
    // The program fills the key edits from the pass phrase: what they show is no entry of the
    // user's, but the keys worked out from the phrase the user typed in this opening.
    const int length = wepKeyLength();
    if (!quickKeyEntered_ || !quickKeyInUse() || length == 0)
        return;
    const std::vector<uint8_t> derived = derivedWepKeys();
    for (int k = 0; k < 4; ++k) {
        if (WepKeyState(k + 1) != 2)
            continue;
        std::string hex;
        for (int j = 0; j < length; ++j)
            hex += hexByte(derived[size_t(k * length + j)]);
        privacy_->SetComputed(prKey1 + k, hex, {});
    }
}

void TMainForm::ShowWepKeys(bool mark)
{
    const int length = wepKeyLength();
    const std::vector<uint8_t> derived = derivedWepKeys();
    const bool inUse = quickKeyInUse();
    auto byteText = [&](int k, int j) {
        return inUse && j < length ? hexByte(derived[size_t(k * length + j)]) : std::string("00");
    };
    for (int k = 0; k < 4; ++k) {
        if (singleLayout_[k]) {
            std::string text;
            for (int j = 0; j < length; ++j)
                text += byteText(k, j);
            const QSignalBlocker block(ED_Key[k]);
            ED_Key[k]->setText(plat::toQ(text));
            ED_Key[k]->setModified(mark && inUse);
        } else {
            for (int j = 0; j < kKeyBytes; ++j) {
                const QSignalBlocker block(KeyByte[k][j]);
                KeyByte[k][j]->setText(plat::toQ(byteText(k, j)));
                KeyByte[k][j]->setModified(mark && inUse && j < length);
            }
        }
    }
}

int TMainForm::WepKeyState(int key) const
{
    const int length = wepKeyLength();
    if (length == 0 || key < 1 || key > 4)
        return 0;
    const int k = key - 1;
    int m = 0;
    if (singleLayout_[k]) {
        m = ED_Key[k]->isModified() ? int(ED_Key[k]->text().size()) / 2 : 0;
    } else {
        for (int j = 0; j < length; ++j)
            m += KeyByte[k][j]->isModified() ? 1 : 0;
    }
    return m == 0 ? 0 : m == length ? 2 : 1;
}

bool TMainForm::AnyWepKeyComplete() const
{
    for (int key = 1; key <= 4; ++key)
        if (WepKeyState(key) == 2)
            return true;
    return false;
}

void TMainForm::ClearWepKeyModified()
{
    for (int k = 0; k < 4; ++k)
        for (QLineEdit* e : keyEdits(k))
            e->setModified(false);
}

bool TMainForm::ReadPrivacyGroup()
{
    for (int k = 0; k < 4; ++k)
        PrivacyGroupOids[prKey1 + k].selected = 1;
    if (!readGroup(privacy_)) {
        // What the read left unknown is said; the keys keep what they showed.
        UpdateWepKeyEdits(false);
        return false;
    }
    quickKeyHandlers_ = false;
    CK_QuickKey->setChecked(false);
    ED_QuickKey->clear();
    quickKeyEntered_ = false;
    quickKeyHandlers_ = true;
    UpdateWepKeyEdits(false);
    ShowWepKeys(false);
    return true;
}

} // namespace skylane
