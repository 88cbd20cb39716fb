#pragma once
// Faults planted in the OID-bound controls by the tests of the random-use judge: the judge's own
// tests make a form write the wrong row or value, or leave out what it must send, and check that
// the judge says so. A test plants one fault object (devlib::PlantFault); the controls ask it at
// the few points below, and the forms themselves know nothing of it. The seam exists in builds
// with test hooks only (ORV_TEST_HOOKS): in a product build PlantedFault() is always null and
// nothing can be planted.
#include <string>

class QWidget;

namespace plat {
class ListItem;
}

namespace devlib {

class CvSnmpOIDsControl;
class CvSnmpOIDsListviewControl;

class CvPlantedFault {
public:
    virtual ~CvPlantedFault() = default;
    // A write of the control is asked for (its Apply): false sends nothing and says nothing.
    virtual bool WriteGoesOut(CvSnmpOIDsControl&) { return true; }
    // The write's values are collected, before it is planned: the fault may give a row a value.
    virtual void ValuesCollected(CvSnmpOIDsControl&) {}
    // The line of the list a write goes to: the selected one, or none.
    virtual plat::ListItem* LineWritten(CvSnmpOIDsListviewControl&, plat::ListItem* selected) { return selected; }
    // The instance the write names, made from the row's index.
    virtual void InstanceWritten(CvSnmpOIDsControl&, std::string&) {}
    // A link of another form puts the text of its owner's row into `editor`, an editor of the
    // control.
    virtual void LinkedText(CvSnmpOIDsControl&, QWidget* editor, std::string& text)
    {
        (void)editor;
        (void)text;
    }
    // A line of the list is chosen: before its values are shown in the editors, and after.
    virtual void ChoosingLine(CvSnmpOIDsListviewControl&) {}
    virtual void LineShown(CvSnmpOIDsListviewControl&) {}
};

#ifdef ORV_TEST_HOOKS
// The fault a test planted; null when none is.
CvPlantedFault* PlantedFault();
// Plants `fault` (null takes it away); the test keeps it alive while it is planted.
void PlantFault(CvPlantedFault* fault);
#else
inline CvPlantedFault* PlantedFault()
{
    return nullptr;
}
#endif

} // namespace devlib
