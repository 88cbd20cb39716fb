/*
 * Finds the first of Port1, Port2 and Port3 that equals neither destination: Port1 to Port2 gives
 * Port3.
 */
#include "MirrorLogic.h"

namespace vsm7421g {

std::string SpareMirrorPort(const std::string& oldDestination, const std::string& newDestination)
{
    if (oldDestination == "Port1")
        return newDestination == "Port2" ? "Port3" : "Port2";
    if (newDestination == "Port1")
        return oldDestination == "Port2" ? "Port3" : "Port2";
    return "Port1";
}

} // namespace vsm7421g
