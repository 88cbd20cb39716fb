/*
 * Builds a descriptor table row by row, keeping the texts its rows point to, and reads trimmed INI
 * values with a default.
 */
#include "CvSnmpOIDList.h"

#include <plat/IniFile.h>
#include <plat/Rtl.h>

namespace devlib {

void CvSnmpOIDList::Add(const std::string& oid, const std::string& name, uint8_t type, uint32_t access,
                        const OidLabel* labels)
{
    // The old end row goes before the new row and a fresh one follows, so the first Add leaves two
    // rows and Count() gives 1.
    if (!rows_.empty())
        rows_.pop_back();
    texts_.push_back(oid);
    const char* oidText = texts_.back().c_str();
    texts_.push_back(name);
    const char* nameText = texts_.back().c_str();
    OidDescriptor row;
    row.oid = oidText;
    row.name = nameText;
    row.type = type;
    row.access = access;
    row.labels = labels;
    rows_.push_back(row);
    rows_.push_back(OidDescriptor{});
}

void CvSnmpOIDList::Clear()
{
    rows_.clear();
    texts_.clear();
}

std::string CvIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    std::string value = plat::IniFile(fileName_).readString(section, key, std::string());
    if (value.size() > 4095)
        value.resize(4095);
    // The cut comes before the trim, so leading blanks count towards the 4095 characters.
    value = plat::Trim(value);
    return value.empty() ? def : value;
}

} // namespace devlib
