#pragma once
// The mirroring entry's spare source port: when the new source is the port that is the
// destination now, the entry is first written with a port that is neither the old nor the new
// destination.
#include <string>

namespace vsm7421g {

// oldDestination and newDestination are port option texts ("Port1", "Slot1P2").
std::string SpareMirrorPort(const std::string& oldDestination, const std::string& newDestination);

} // namespace vsm7421g
