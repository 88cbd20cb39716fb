/*
 * Supplies the library's own edit rules and picks the profile controls follow: the session's when
 * its traits name one, else the defaults.
 */
#include "CvControlProfile.h"

#include "CvConstraint.h"

#include <devlib/core/CvSnmpControl.h>

namespace devlib {

const CvEditRuleSet kLibraryEditRules = {g_CvConstraintMessages, nullptr, true, false};

const CvControlProfile& ActiveControlProfile()
{
    static const CvControlProfile library;
    const CvSnmpControl* session = SnmpSession();
    return session && session->Traits().controls ? *session->Traits().controls : library;
}

} // namespace devlib
