#pragma once
// The chassis switch's older variant of the device library, as a profile of the one library: its
// status codes and texts, status line and Set confirmation, the boxes its receive path shows for
// answers that do not decode, its index decoding, and its controls' edit rules, row editors and
// expression results. A program selects it by creating its session with OlderSessionTraits().
#include <devlib/controls/CvControlProfile.h>
#include <devlib/core/CvSnmpControl.h>

#include <string>
#include <vector>

class QWidget;

namespace vsm9000 {

// 6005 a chunk answered from another table, 6006 every other failure, 6007 waiting.
constexpr int32_t kOlderBadReceive = 6005;
constexpr int32_t kOlderUnexpected = 6006;
constexpr int32_t kOlderWaiting = 6007;

extern const devlib::StatusTextEntry kOlderStatusTexts[];
extern const devlib::MessageEntry kOlderStatusLines[];
extern const devlib::MessageEntry kOlderEditMessages[];
extern const devlib::CvEditRuleSet kOlderEditRules;
extern const devlib::CvControlProfile kOlderControls;
constexpr const char* kOlderSetOkText = "<<<OK>>>";
constexpr const char* kOlderParseErrorText = "SNMP parse error!";

const devlib::CvSessionTraits& OlderSessionTraits();

// The session of the older variant: index values decoded the older way.
class OlderSnmpSession : public devlib::CvSnmpControl {
public:
    explicit OlderSnmpSession(const devlib::CvSessionTraits& traits) : CvSnmpControl(traits) {}
    void IndexToValue(devlib::OidDescriptor& row, std::string& instance) override;
};

// The box text of a failing decode step (empty: the step has none).
std::string OlderDecodeStepText(devlib::SnmpDecodeStep step);
// Shows the step's box, then "SNMP parse error!".
void ReportOlderDecodeFailure(devlib::SnmpDecodeStep step);

// The rule a row's editors get, by its display type.
void AddOlderRowRule(devlib::CvEditConstraint& rules, const devlib::OidDescriptor& row,
                     const std::vector<QWidget*>& editors, int length, double minimum, double maximum, bool exact);
// The text an expression result gives a row; false when the row's type takes none.
bool OlderExpressionResult(const std::string& typeName, uint8_t displayType, bool writeSide, double value,
                           std::string& out);

} // namespace vsm9000
