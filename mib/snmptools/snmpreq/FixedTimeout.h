#pragma once
// The time-outs the MIB tools fix themselves, where no setting of the user's applies: the MIB
// browser's query window as it opens and its add dialog, a query window of the MIB compiler while
// nothing is stored, the compiler's contact test and Get Walk. A build with test hooks lets a test
// choose them (ORV_FIXED_TIMEOUT, whole seconds), so that an agent on a busy machine is not timed
// out where the time-out is not what the test is about; a product build always has its own.

namespace cvsnmp {

// `seconds`, or the seconds ORV_FIXED_TIMEOUT gives (1 to 3600) when the hook is set.
int FixedTimeoutSeconds(int seconds);

} // namespace cvsnmp
