#pragma once
// "Wireless Advance": the radio thresholds, preamble, SSID broadcasting and the authorised MAC
// list, which is loaded from a file, read from the access point or written to it entry by entry.
#include "ChildFormHost.h"

#include <plat/Form.h>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace devlib {
class CvEditConstraint;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace skylane {

class TAdvancedForm : public plat::Form {
    Q_OBJECT
public:
    explicit TAdvancedForm(TChildFormHost& host);

    // The most entries the list holds (the record's count is 16 bits).
    static constexpr int kMaxEntries = 65535;

    QPushButton* BT_AdvancedRefresh = nullptr;
    QPushButton* BT_AdvancedOk = nullptr;
    QLineEdit* ED_RTS = nullptr;
    QLineEdit* ED_Fragmentation = nullptr;
    QComboBox* CB_PreambleType = nullptr;
    QComboBox* CB_SSIDBroadcast = nullptr;
    QLineEdit* ED_MacAddress = nullptr;
    QListWidget* LB_MacAddress = nullptr;
    QPushButton* BT_Add = nullptr;
    QPushButton* BT_Delete = nullptr;
    QPushButton* BT_Load = nullptr;
    QPushButton* BT_Get = nullptr;
    QPushButton* BT_Download = nullptr;
    QCheckBox* CB_AuthMacEnable = nullptr;
    // Whether a setting holds a value the user changed since it was read (the group's record).
    bool Typed() const;

    std::vector<std::string> MacList() const;
    void AddMac();
    void DeleteMac();
    void LoadMacs();
    void DownloadMacs();
    void GetMacs();
    // Writes what the user changed; false when the write was refused before anything was sent
    // (the last read failed): the change is kept in the form.
    bool WriteSettings();

private:
    void listChanged();
    bool setMacRecord(const std::string& hex, bool storeAnswer);

    TChildFormHost& host_;
    devlib::CvEditConstraint* rules_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* advanced_ = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* macs_ = nullptr;
};

} // namespace skylane
