#pragma once
// A descriptor table built at run time: rows are appended one by one and handed to a session or
// an OID-bound control like a static table. The table may move on every Add.
#include "OidDescriptor.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace devlib {

class CvSnmpOIDList {
public:
    CvSnmpOIDList() = default;
    CvSnmpOIDList(const CvSnmpOIDList&) = delete;
    CvSnmpOIDList& operator=(const CvSnmpOIDList&) = delete;

    void Add(const std::string& oid, const std::string& name, uint8_t type, uint32_t access,
             const OidLabel* labels = nullptr);
    void Clear();
    // The rows ended by an all-zero row; null while the list is empty.
    OidDescriptor* Table() { return rows_.empty() ? nullptr : rows_.data(); }
    int Count() const { return rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1; }

private:
    std::vector<OidDescriptor> rows_;
    std::deque<std::string> texts_; // OID texts and names; a deque keeps them in place
};

// A small reader of INI files: values are trimmed of blanks and control characters; an absent or
// empty value gives the default unchanged.
class CvIni {
public:
    explicit CvIni(std::string fileName) : fileName_(std::move(fileName)) {}
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

} // namespace devlib
