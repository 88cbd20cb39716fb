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

namespace devlib {

// 6005 a chunk answered from another table, 6006 every other failure, 6007 waiting.
constexpr int32_t kOlderBadReceive = 6005;
constexpr int32_t kOlderUnexpected = 6006;
constexpr int32_t kOlderWaiting = 6007;

extern const StatusTextEntry kOlderStatusTexts[];
extern const MessageEntry kOlderStatusLines[];
extern const MessageEntry kOlderEditMessages[];
extern const CvEditRuleSet kOlderEditRules;
extern const CvControlProfile kOlderControls;
constexpr const char* kOlderSetOkText = "<<<OK>>>";
constexpr const char* kOlderParseErrorText = "SNMP parse error!";

const CvSessionTraits& OlderSessionTraits();

// The session of the older variant: index values decoded the older way.
class OlderSnmpSession : public CvSnmpControl {
public:
    explicit OlderSnmpSession(const CvSessionTraits& traits) : CvSnmpControl(traits) {}
    void IndexToValue(OidDescriptor& row, std::string& instance) override;
};

// The box text of a failing decode step (empty: the step has none).
std::string OlderDecodeStepText(SnmpDecodeStep step);
// Shows the step's box, then "SNMP parse error!".
void ReportOlderDecodeFailure(SnmpDecodeStep step);

// The rule a row's editors get, by its display type.
void AddOlderRowRule(CvEditConstraint& rules, const OidDescriptor& row, const std::vector<QWidget*>& editors,
                     int length, double minimum, double maximum, bool exact);
// The text an expression result gives a row; false when the row's type takes none.
bool OlderExpressionResult(const std::string& typeName, uint8_t displayType, bool writeSide, double value,
                           std::string& out);

} // namespace devlib
