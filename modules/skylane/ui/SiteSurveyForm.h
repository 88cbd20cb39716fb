#pragma once
// The site survey and link quality windows: while one is open the access point is switched to
// "AP Client" so that it scans, and the access points it hears are listed; closing puts the
// bridge mode read at opening back.
#include "ChildFormHost.h"

#include <devlib/core/CvFormRecord.h>
#include <modules/skylane/core/ApObjects.h>
#include <plat/Form.h>

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTimer;

namespace plat {
class ListView;
}

namespace devlib {
class CvSnmpOIDsVisualControl;
}

namespace skylane {

class TSiteListForm : public plat::Form {
    Q_OBJECT
public:
    // `bssid`: the preferred BSSID of the main window; `mode`: the bridge mode chosen there.
    TSiteListForm(TChildFormHost& host, const char* name, const char* caption, const std::string& bssid, int mode,
                  bool matchBssid);

    plat::ListView* LV_Sites = nullptr;
    QPushButton* BT_Close = nullptr;

    // Reads the Known APs and lists them; false when the read failed (the list stays).
    bool Scan();
    // The record of the selected row, if any.
    std::optional<KnownApRecord> SelectedRecord() const;
    const std::string& SavedBridgeMode() const { return savedMode_.value; }
    // The control that read the Known APs (the listed records come from its row `KnownApsRow`).
    const devlib::CvSnmpOIDsVisualControl* Control() const { return control_; }
    static constexpr int KnownApsRow = 2;

protected:
    void open();
    void restore();
    QWidget* buttons() const { return buttons_; }

private:
    TChildFormHost& host_;
    std::string bssid_;
    int mode_;
    bool matchBssid_;
    devlib::CvField savedMode_;
    std::vector<KnownApRecord> shown_;
    devlib::CvSnmpOIDsVisualControl* control_ = nullptr;
    QWidget* buttons_ = nullptr;
};

class TSiteSurveyForm : public TSiteListForm {
    Q_OBJECT
public:
    TSiteSurveyForm(TChildFormHost& host, const std::string& bssid, int mode);
    QPushButton* BT_Refresh = nullptr;
    QPushButton* BT_Select = nullptr;
};

class TLinkQualityForm : public TSiteListForm {
    Q_OBJECT
public:
    TLinkQualityForm(TChildFormHost& host, const std::string& bssid, int mode);
    QTimer* RefreshTimer = nullptr;
};

} // namespace skylane
