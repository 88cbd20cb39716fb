// The special device search (objects named by VtSearch.ini, asked by broadcast), and the 802.1X
// and IAS probes that mark switches with port authentication and their RADIUS servers.
#include "DiscoverEngine.h"

#include <netmgr/core/data/NetAddress.h>
#include <plat/IniFile.h>
#include <plat/Paths.h>
#include <plat/db/Dataset.h>

#include <climits>
#include <cstdlib>

namespace netmgr::discovery {

namespace {

constexpr const char* kSearchFile = "VtSearch.ini";

// True when an answer to a probe is not taken: a status, or rows that do not hold their objects as
// values of their types. An answer that came but is not taken gets its pane line; an agent that
// serves none of the objects answers with an error status and is left alone.
bool Refused(TF_DiscoverEngine& engine, const devlib::CvSnmpError& result, const devlib::OidDescriptor* table)
{
    if (result.status == 0 && WholeAnswer(table))
        return false;
    // A status of 0 here means that the rows failed WholeAnswer, so that case is reported along
    // with the faulty statuses.
    if (result.status == 0 || FaultyAnswer(result.status))
        engine.RefuseAnswer(result.agent, RefusedSystemAnswer(result, table));
    return true;
}

} // namespace

void TF_DiscoverEngine::SpecialSearch()
{
    const std::string path = plat::resolvePath(kSearchFile);
    // Cleared before the file check, so a missing file leaves no finds from an earlier search.
    LV_Search.clear();
    if (!plat::fileExists(path))
        return;
    const plat::IniFile ini(path);
    // Sections are asked strictly one after another, because the OID members, the table and the
    // waiting flag are shared. OnSpecialAnswer labels each row with the current SearchIPOID, so
    // overlapping requests would mix them up.
    for (const std::string& section : ini.sections()) {
        SearchIPOID = ini.readString(section, "SearchIPOID", "");
        SearchDescOID = ini.readString(section, "SearchDescOID", "");
        specialIpOid_ = SearchIPOID;
        specialDescOid_ = SearchDescOID;
        // The pointers come from member strings, so they outlast this pass; they become stale once
        // the members are assigned again for the next section.
        specialTable_[0].oid = specialIpOid_.c_str();
        specialTable_[1].oid = specialDescOid_.c_str();
        // Set before the request goes out, so that a time-out reported during SendRequest still
        // ends the wait.
        SpecialWaiting = true;
        // Restarting the timer gives each section the full kSpecialWaitMs.
        timer_->killTimer(kSpecialTimer);
        timer_->setTimer(kSpecialTimer, kSpecialWaitMs);
        specialSnmp_->SendRequest(
            specialTable_, "", "", "", devlib::SNMP_PDU_GET,
            [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnSpecialAnswer(r, t); }, -1);
        PumpWhile([this] { return SpecialWaiting; });
    }
}

void TF_DiscoverEngine::OnSpecialAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    // Only the time-out ends the wait. A good answer leaves SpecialWaiting set, since a broadcast
    // can be answered by several devices.
    if (result.status == devlib::CVSNMP_TIMEOUT) {
        SpecialWaiting = false;
        return;
    }
    if (Refused(*this, result, table))
        return;
    std::string address;
    uint32_t ip = 0;
    if (!AnswerAddress(result, *table[0].value, address, ip))
        return;
    // The first answer for an address wins; a repeat, even from a later section, adds no row and
    // keeps the earlier OID and description.
    for (const SearchRow& r : LV_Search)
        if (r.IP == address)
            return;
    LV_Search.push_back({SearchIPOID, address, table[1].value ? *table[1].value : std::string()});
}

void TF_DiscoverEngine::Timer2Timer()
{
    // Ends the wait in SpecialSearch even if the request itself reports no time-out.
    SpecialWaiting = false;
    timer_->killTimer(kSpecialTimer);
}

void TF_DiscoverEngine::InsertSpecialDevices()
{
    plat::db::Database& db = main_.NetworkDatabase();
    // One below the next free ID, because the loop increments before use: a next ID of 12 gives
    // 12, then 13. Rows whose address doesn't parse are skipped before the increment and use up no
    // ID.
    int d = netmgr::NextDeviceID(db) - 1;
    // Walks a copy, so a change to LV_Search while a record is added or stored can't invalidate
    // the loop.
    for (const SearchRow& row : std::vector<SearchRow>(LV_Search)) {
        const auto ip = netmgr::ParseAddress(row.IP);
        if (!ip)
            continue;
        DataList record(FoundBySnmp);
        record.DeviceID = ++d;
        record.IP = *ip;
        // This is the section's SearchIPOID, not an object ID read from the device.
        record.SysObjectID = row.OID;
        record.SysDescr = row.Description;
        record.SysName = "Wireless AP";
        record.SysServices = 3;
        record.ReadComm = ReadComm;
        record.WriteComm = WriteComm;
        record.Version = 1;
        AddFound(record);
        StoreFound(record);
    }
}

void TF_DiscoverEngine::Probe8021X(int mode)
{
    if (mode != 1)
        return;
    dot1xSnmp_->SendRequest(
        dot1xTable_, "", "", "", devlib::SNMP_PDU_GET,
        [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { On8021XAnswer(r, t); }, -1);
}

void TF_DiscoverEngine::On8021XAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    if (Refused(*this, result, table))
        return;
    const std::string value = *table[0].value;
    const auto agent = netmgr::ParseAddress(result.agent);
    char* end = nullptr;
    // The whole text must be a number: "1x" leaves end on the "x" and is refused. Empty text needs
    // its own test, because there end already points at the terminator. The INT32 limits make the
    // later cast to int lossless.
    const long n = std::strtol(value.c_str(), &end, 10);
    if (!agent || value.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return;
    try {
        main_.NetworkDatabase().execute("update GeneralInfoTab set Support1X=:Value where IP=:Ip",
                                        {{"Value", static_cast<int>(n)}, {"Ip", netmgr::AddressToColumn(*agent)}});
    } catch (const std::exception& e) {
        // A failed update also ends the chain, so the RADIUS server is not asked for.
        AddPaneLine(e.what());
        return;
    }
    // Other numbers are stored too, but only "1" leads on to the IAS request.
    if (value != "1")
        return;
    // The follow-up goes to the switch that just answered.
    iasSnmp_->SetAgent(result.agent, ReadComm, WriteComm);
    iasSnmp_->SendRequest(
        iasTable_, "", "", "", devlib::SNMP_PDU_GET,
        [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnIasAnswer(r, t); }, -1);
}

void TF_DiscoverEngine::OnIasAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    if (Refused(*this, result, table))
        return;
    const std::string radius = *table[0].value;
    const auto agent = netmgr::ParseAddress(result.agent);
    const auto server = netmgr::ParseAddress(radius);
    // Both addresses must parse before either row is touched.
    if (!agent || !server)
        return;
    try {
        // Two rows are involved: the switch's row gets the server's address, then the server's own
        // row is marked. If the server has no row in the table, the second update changes nothing.
        // The stored value uses FormatAddress, while the IP key uses AddressToColumn.
        main_.NetworkDatabase().execute(
            "update GeneralInfoTab set IASAddress=:Value where IP=:Ip",
            {{"Value", netmgr::FormatAddress(*server)}, {"Ip", netmgr::AddressToColumn(*agent)}});
        main_.NetworkDatabase().execute("update GeneralInfoTab set IASStatus=1 where IP=:Ip",
                                        {{"Ip", netmgr::AddressToColumn(*server)}});
    } catch (const std::exception& e) {
        AddPaneLine(e.what());
    }
}

} // namespace netmgr::discovery
