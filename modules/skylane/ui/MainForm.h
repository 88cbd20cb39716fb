#pragma once
// The access point window: the settings pages, one OID-bound control per group of objects, the
// read of every group behind a progress window, and Apply, which writes the changed groups in a
// fixed order ending with a System Reset.
#include "ChildFormHost.h"

#include <devlib/core/CvConvert.h>
#include <plat/Form.h>
#include <plat/WindowDirectory.h>

#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QLabel;
class QProgressBar;

namespace plat {
class ListView;
class Panel;
class StatusBar;
} // namespace plat

namespace devlib {
class CvSnmpOIDsVisualControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace skylane {

// Gives the library's input checks the texts of CommonMessageTable (maximum length, exact length,
// number range).
void UseCommonMessagesForChecks();

// The small progress window shown inside the main window while groups are read.
class TProgressForm : public plat::Form {
    Q_OBJECT
public:
    TProgressForm(QWidget* owner, const std::string& caption, const std::string& prompt);
    // Milliseconds since the window was first drawn on the screen (-1 while it has not been): a
    // window manager may show a window a good while after it was asked to.
    qint64 DrawnFor() const;
    QLabel* LB_Prompt = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QTimer* ProgressTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer drawn_;
};

class TMainForm : public plat::Form, public plat::WindowEndpoint, public TChildFormHost {
    Q_OBJECT
public:
    // `programDir` ends with a separator; `iniPath` is the program's INI file.
    TMainForm(const std::string& programDir, const std::string& iniPath);
    ~TMainForm() override;

    // Reads every group; false when one failed twice (after the message box).
    bool RetrieveAll(const std::string& caption, const std::string& prompt);
    bool ApplyChanges();
    bool IsModified() const;
    void InitialRetrieve();
    void SystemResetCommand();
    void LoadDefaultCommand();
    // The minimum time RetrieveAll keeps its progress window up.
    static constexpr int kRetrieveMinimumMs = 2000;

    // WindowEndpoint
    void raise() override;
    void close() override;

    QTabWidget* PageControl = nullptr;
    QTabWidget* PC_System = nullptr;
    QPushButton* BT_Refresh = nullptr;
    QPushButton* BT_Apply = nullptr;
    QPushButton* BT_SysReset = nullptr;
    QPushButton* BT_LoadDefault = nullptr;
    QPushButton* BT_LinkQuality = nullptr;
    QPushButton* BT_SiteSurvey = nullptr;
    QPushButton* BT_OPAdvanced = nullptr;
    QLineEdit* ED_SysDescription = nullptr;
    QLineEdit* ED_SysMacAddress = nullptr;
    QLineEdit* ED_SysRequlationDomain = nullptr;
    QComboBox* CB_TrapEnable = nullptr;
    QLineEdit* ED_ReadCommStr = nullptr;
    QLineEdit* ED_ConfirmReadCommStr = nullptr;
    QLineEdit* ED_WriteCommStr = nullptr;
    QLineEdit* ED_ConfirmWriteCommStr = nullptr;
    plat::Panel* PL_IPAddress = nullptr;
    plat::Panel* PL_Netmask = nullptr;
    plat::Panel* PL_Gateway = nullptr;
    QComboBox* CB_DHCPEnabled = nullptr;
    QComboBox* CB_PrimaryPort = nullptr;
    QLineEdit* ED_APName = nullptr;
    QLineEdit* ED_ESSID = nullptr;
    QComboBox* CB_ChannelID = nullptr;
    QComboBox* CB_TransmitRate = nullptr;
    QComboBox* CB_OPMode = nullptr;
    QLineEdit* ED_BSSID = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    // Brings BT_Apply to IsModified once, 500 ms after the program found them apart on its way to
    // wait for input: it runs only while they differ, so an idle window has no timer running.
    QTimer* ApplyEnableTimer = nullptr;
    QTimer* TimerStatic = nullptr;

    // Encryption page: keys typed as hexadecimal digits in one edit per key, or as thirteen byte
    // edits (Edit1 to Edit52) when the INI file hides the key's edit; or derived from a pass phrase.
    static constexpr int kKeyBytes = 13;
    QComboBox* CB_WepType = nullptr;
    QComboBox* CB_ActiveKey = nullptr;
    QComboBox* CB_AuthType = nullptr;
    QCheckBox* CK_QuickKey = nullptr;
    QLineEdit* ED_QuickKey = nullptr;
    QLineEdit* ED_Key[4] = {};
    plat::Panel* PL_Key[4] = {};
    QLineEdit* KeyByte[4][kKeyBytes] = {};
    // Key k from 1: 0 untouched, 1 incomplete, 2 complete.
    int WepKeyState(int key) const;
    bool AnyWepKeyComplete() const;
    void ClearWepKeyModified();
    bool ReadPrivacyGroup();
    void UpdateWepKeyEdits(bool resetQuickKey);
    void ShowWepKeys(bool mark);
    // Gives the record the keys worked out from the pass phrase the user typed, for each key
    // complete (the edits show them, but what the program puts there is no entry).
    void GiveDerivedWepKeys();
    bool SingleKeyLayout(int key) const { return singleLayout_[key - 1]; }
    // What the key edits say while the WEP type, and so the key length, is not known.
    std::string KeyLengthUnknownText() const;

    // Statistic page
    QTabWidget* PC_Static = nullptr;
    plat::ListView* LV_Rx = nullptr;
    plat::ListView* LV_Tx = nullptr;
    plat::ListView* ListViewWlRx = nullptr;
    plat::ListView* ListViewWlTx = nullptr;
    plat::ListView* LV_AssociatedStations = nullptr;
    bool ReadEthernetStatistics();
    bool ReadWirelessStatistics();
    bool ReadAssociatedStations();
    void StatisticTick();

    // The groups holding a field the user typed (or chose) since they were read, as their records
    // say: these are the groups Apply writes.
    struct TypedGroups {
        bool trap = false;
        bool readCommunity = false;
        bool writeCommunity = false;
        bool wireless = false;
        bool privacy = false;
        bool ipConfig = false;
    };
    TypedGroups Typed() const;
    // The advanced form wrote settings or the authorised MAC list since the last read: an Apply
    // (and its System Reset) is due, although no group of this window was typed into.
    bool AdvancedChanged = false;

    QWidget* HostWindow() override { return this; }
    const std::string& IniPath() const override { return iniPath_; }
    const std::string& ProgramDir() const override { return programDir_; }
    void NoteAdvancedChanged() override { AdvancedChanged = true; }
    const devlib::CvOptionList& TransmitRates() const { return transmitRates_; }
    const devlib::CvOptionList& Channels() const { return channels_; }

private:
    void buildLayout();
    void buildEncryptionPage(QWidget* page);
    void buildStatisticPage(QWidget* page);
    void bindControls();
    void bindPrivacy();
    void bindStatistics();
    void statisticPageShown();
    int wepKeyLength() const;
    int activeKey() const;
    std::vector<QLineEdit*> keyEdits(int index) const;
    bool quickKeyInUse() const;
    // The four keys worked out from the pass phrase, key k at k times the key length.
    std::vector<uint8_t> derivedWepKeys() const;
    void openSiteWindow(bool survey);
    void openAdvanced();
    bool readGroup(devlib::CvSnmpOIDsVisualControl* control);
    bool setGroup(devlib::CvSnmpOIDsVisualControl* control);
    bool ReadSystemInfo();
    bool ReadIPConfig();
    bool ReadWirelessGroup();
    void SetTransmitRateValues();
    void OperationalModeRule();
    void setAgentCaption();
    void giveSessionCommunities();
    // The entry of CB_TransmitRate the record's Auto Rate Fallback and Basic Rates give; -1 when
    // they are not known, or no entry has the rates (with automatic rate fallback, the first).
    int recordedRateIndex() const;

    std::string programDir_;
    std::string iniPath_;
    devlib::CvOptionList transmitRates_;
    devlib::CvOptionList channels_;
    devlib::CvSnmpOIDsVisualControl* resetControl_ = nullptr;
    devlib::CvSnmpOIDsVisualControl* loadDefaultControl_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* systemInfo_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* trapEnable_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* userPassword_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* adminPassword_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* ipConfig_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* wireless_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* privacy_ = nullptr;
    devlib::CvSnmpOIDsVisualControl* ethernet_ = nullptr;
    devlib::CvSnmpOIDsVisualControl* wirelessPackets_ = nullptr;
    devlib::CvSnmpOIDsVisualControl* stations_ = nullptr;
    bool singleLayout_[4] = {true, true, true, true};
    bool quickKeyHandlers_ = true;
    // The user typed the quick key's pass phrase since the keys were last read: the keys it gives
    // are worked out from the user's entry.
    bool quickKeyEntered_ = false;
    // The site survey's choice gave the wireless fields values not yet written.
    bool surveyChoice_ = false;
    // The user chose a transmit rate since the wireless group was read or written.
    bool rateChosen_ = false;
    std::unique_ptr<plat::WindowRegistration> registration_;
    QMetaObject::Connection applyEnableWatch_;
};

} // namespace skylane
