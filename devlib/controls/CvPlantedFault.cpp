/*
 * Keeps one unsynchronised, process-wide pointer that planting sets and lookups return.
 */
#include "CvPlantedFault.h"

namespace devlib {

#ifdef ORV_TEST_HOOKS
namespace {

CvPlantedFault* planted = nullptr;

} // namespace

CvPlantedFault* PlantedFault()
{
    return planted;
}

void PlantFault(CvPlantedFault* fault)
{
    // Replaces any earlier fault without deleting it.
    planted = fault;
}
#endif

} // namespace devlib
