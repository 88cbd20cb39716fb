#pragma once
// The one-gauge progress window of the MIB programs' long operations (storing compiled modules,
// loading a tree, building the MIB database).
#include <plat/Form.h>

#include <QPointer>

#include <string>

namespace mibprogress {

class TRpnGauge;

class TProgress_Form : public plat::Form {
    Q_OBJECT
public:
    explicit TProgress_Form(QWidget* owner = nullptr);

    TRpnGauge* ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow(QObject* sender);

    // The window the user worked in when the progress window came up: it gets the keyboard back
    // when the progress window goes, if no other window has taken it meanwhile.
    QPointer<QWidget> workedIn_;
};

// Shows the window (not modal) captioned "Saving compiled MIB module [ <module> ]" with an empty
// gauge of the given maximum.
void BeginProgress(TProgress_Form* form, const std::string& moduleName, int maximum);
void SetProgress(TProgress_Form* form, int value);

} // namespace mibprogress
