#pragma once
// The one-gauge progress window of the MIB programs' long operations (storing compiled modules,
// loading a tree, building the MIB database).
#include <plat/Form.h>

#include <string>

namespace mibprogress {

class TRpnGauge;

class TProgress_Form : public plat::Form {
    Q_OBJECT
public:
    explicit TProgress_Form(QWidget* owner = nullptr);

    TRpnGauge* ProgressBar1 = nullptr;

private:
    void FormShow(QObject* sender);
};

// Shows the window (not modal; the keyboard stays where it is) captioned
// "Saving compiled MIB module [ <module> ]" with an empty gauge of the given maximum.
void BeginProgress(TProgress_Form* form, const std::string& moduleName, int maximum);
void SetProgress(TProgress_Form* form, int value);

} // namespace mibprogress
