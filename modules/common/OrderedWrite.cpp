#include "OrderedWrite.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvConvert.h>

#include <cctype>

namespace modules {

using devlib::CvSnmpOIDsControl;
using devlib::OidDescriptor;

TOrderedWriter::TOrderedWriter(devlib::CvSnmpOIDsVisualControl* source, std::vector<int> order, OidDescriptor* rows,
                               uint32_t timeoutMs)
    : source_(source), order_(std::move(order)), timeoutMs_(timeoutMs), rows_(rows)
{}

void TOrderedWriter::Write()
{
    OidDescriptor* table = source_->Table();
    if (!table || !source_->Idle() || (control_ && !control_->Idle()))
        return;
    const int count = devlib::CountDescriptors(table);
    if (!control_) {
        for (size_t i = 0; i < order_.size(); ++i) {
            if (order_[i] < 0 || order_[i] >= count)
                return;
            const OidDescriptor& from = table[order_[i]];
            rows_[i].oid = from.oid;
            rows_[i].name = from.name;
            rows_[i].type = from.type;
            rows_[i].access = from.access;
            rows_[i].labels = from.labels;
            // A refusal names the field as the window labels it, as the source's own write does.
            rows_[i].label = from.label;
        }
        control_ = new CvSnmpOIDsControl(source_->Owner(), source_->ParentForm());
        control_->setObjectName(source_->objectName() + "Ordered");
        control_->Bind(rows_, source_->Mode(), 0);
        // One row per request, whatever the source does.
        control_->SetFlags(source_->Flags() | devlib::CV_FLAG_CHUNKS);
        control_->SetTimeout(timeoutMs_);
        control_->ShowStatusEvent = [this](uint32_t n, const devlib::CvSnmpError& result) {
            source_->ShowStatus(n, result);
        };
    }
    // The writer writes what the source's record holds, with the source's read state.
    source_->CollectValues();
    control_->TakeFields(*source_, order_);
    std::string index;
    source_->GetIndex(index);
    control_->SetIndex(index);
    control_->SetSubIndex(source_->SubIndex());
    control_->SetIndexCount(source_->IndexCount());
    control_->Apply(0, 0, 0);
    control_->Wait(1, 0);
}

namespace {

bool isNumber(const std::string& text)
{
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace

ThresholdOrder ThresholdOrderFor(const std::string& rising, const std::string& storedFalling)
{
    if (rising.empty())
        return ThresholdOrder::EmptyRising;
    // Without a falling threshold read from the switch there is nothing to compare with.
    if (!isNumber(storedFalling))
        return ThresholdOrder::RowOrder;
    return devlib::AtolText(rising) > devlib::AtolText(storedFalling) ? ThresholdOrder::RowOrder
                                                                      : ThresholdOrder::FallingFirst;
}

} // namespace modules
