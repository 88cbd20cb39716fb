#pragma once
// Writing a group of objects in an order of the switch's own. Some objects are taken only in a
// certain order (a new falling storm threshold must be written before a new rising threshold
// below the old falling one); the writer sends the group's rows one Set per row in the order
// given, from copies of the rows' values made for each write, so the group's own table (shared
// with other windows) keeps its rows and value texts in their places.
#include <devlib/core/OidDescriptor.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace modules {

class TOrderedWriter {
public:
    // `source`: the control of the group (its table, instance, flags and status report);
    // `order`: the source rows in the order they go out; `rows`: a program-wide table of
    // order.size() + 1 empty rows that the writer fills with the ordered rows' descriptions (the
    // session keeps its value texts); `timeoutMs`: each request's time-out.
    TOrderedWriter(devlib::CvSnmpOIDsVisualControl* source, std::vector<int> order, devlib::OidDescriptor* rows,
                   uint32_t timeoutMs);
    TOrderedWriter(const TOrderedWriter&) = delete;
    TOrderedWriter& operator=(const TOrderedWriter&) = delete;

    // Takes the source's editors into its rows, then writes the rows in order, one request per
    // row, each result reported by the source; waits (pumping messages) until the last has
    // ended. Nothing is sent while the source or the writer is busy.
    void Write();
    // The control that sends the rows (for tests).
    devlib::CvSnmpOIDsControl* Control() const { return control_; }

private:
    devlib::CvSnmpOIDsVisualControl* source_;
    std::vector<int> order_;
    uint32_t timeoutMs_;
    devlib::OidDescriptor* rows_;
    devlib::CvSnmpOIDsControl* control_ = nullptr;
};

// How a port's storm thresholds go out.
enum class ThresholdOrder {
    RowOrder,     // rising before falling, every row in table order
    FallingFirst, // the new falling threshold before the new rising one
    EmptyRising,  // the rising edit is empty: nothing is sent
};
// rising: the text of the rising threshold edit; storedFalling: the falling threshold last read
// or written (empty when none has been read, and then the table order is used).
ThresholdOrder ThresholdOrderFor(const std::string& rising, const std::string& storedFalling);

} // namespace modules
