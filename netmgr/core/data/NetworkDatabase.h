#pragma once
// The network database (NodeInfoDB.mdb) as the network manager uses it: opening and creating the
// file, the identities the program hands out, the map rebuild, the module registry copy, the load
// of domains and devices into CNode records, and the save of changed records.
#include "CNode.h"
#include "CompanyInfo.h"
#include "MapRebuild.h"
#include "ModuleRegistry.h"

#include <plat/db/Database.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Registry;
}

namespace netmgr {

class NodeIconRegistry;
class PictureLoader;

inline constexpr const char* NetworkDatabaseFileName = "NodeInfoDB.mdb";
inline constexpr const char* kNetworkDatabaseAlias = "OrvantoDB5.1";
// Every alias of the network database the programs know.
inline constexpr const char* kNetworkDatabaseAliases[] = {"OrvantoDB5.1", "VirtualOrvantoDB", "OrvantoDB"};

// Records owned by a list (the deleted-node list, the loader's results).
using NodeList = std::vector<std::unique_ptr<CNode>>;

// Opens the network database file; a missing file is created with every table first (readable and
// writable by its owner only), and an empty file gets every table. Errors are thrown as plat::db::DbError.
plat::db::Database OpenNetworkDatabase(const std::string& path);
// Points the network database's aliases at NodeInfoDB.mdb in the folder of the DatabasePath
// setting (a Windows-style path is resolved); nothing is set when the setting is empty.
void SetNetworkDatabaseAliases();
// The same for the file the alias "OrvantoDB5.1" names (set from the settings when it is not set).
plat::db::Database OpenNetworkDatabase();
// Why changes to the network database at `path` cannot be saved, said at the start: the file, the
// folder that holds it (for its write-ahead log) or the engine's files beside it cannot be written,
// with the cause the system gives. Empty when they can be saved.
std::string NetworkDatabaseWriteProblem(const std::string& path);
// Why the network database file at `path` cannot be opened before anything is read of it (a
// folder on the way closed to the user, a missing file, ...). Empty when it is there to open.
std::string NetworkDatabaseOpenProblem(const std::string& path);

// Identities handed out by the program: one above the largest stored key, 1 on an empty table.
int NextDeviceID(plat::db::Database& db);
int NextMapID(plat::db::Database& db);
// TopologyID is a 16-bit column: when the largest stored identity is 32767 there is no next one,
// and this throws plat::db::DbError instead of wrapping round.
int NextTopologyID(plat::db::Database& db);
inline constexpr int kMaxTopologyID = 32767;

// Reads DeviceID, IP and CompanyID of every GeneralInfoTab row.
std::vector<RebuildDevice> ReadRebuildDevices(plat::db::Database& db);
// Rebuilds MapTab and DeviceMapRelationTab from GeneralInfoTab in one transaction. Does nothing
// and returns false when MapTab holds any row. `nextMapID` receives the next free MapID.
bool RebuildMaps(plat::db::Database& db, CCompanyInfo& companies, int& nextMapID, const RebuildProgress& progress = {});

// Empties the network tables as the clear command does, each after its progress text on panel 0
// ("Clearing Map Table" ...): MapTab, GeneralInfoTab, IPDeviceSysInfoTab, DeviceMapRelationTab,
// TologyInfoTab, LineInfoTab. A table without rows is left alone. DeviceUtilitiesMapTab and
// ManagerInfoTab keep their rows. All or nothing: an error leaves every table as it was.
void ClearNetworkTables(plat::db::Database& db, const RebuildProgress& progress = {});

// A first run (the first discovery into an empty network, at the start or after the clear command)
// is done only when it says so: it is marked begun in the database file before its discovery, and
// the mark goes once the discovery has ended and its maps are built. A program that ends on the way
// (a signal, a kill, a crash) leaves the mark, and the next start offers a new database again.
bool FirstRunUnfinished(plat::db::Database& db);
// Marks a first run begun (durably, before it writes anything); what an unfinished one left in the
// network tables goes first (ClearNetworkTables), so that the new one starts on an empty network.
void BeginFirstRun(plat::db::Database& db);
// The first run is done (or declined): the mark goes.
void EndFirstRun(plat::db::Database& db);

// Every DeviceUtilitiesMapTab row in table order.
std::vector<ModuleRow> ReadModuleRows(plat::db::Database& db);
// Copies the module descriptions of the registry key "\SOFTWARE\Corvane\Modules\ModuleInfo" into
// DeviceUtilitiesMapTab. Never fails: an error of the registry or the database ends the copy
// silently (rows written before it stay). Returns the number of values copied.
int SyncModuleRegistry(plat::db::Database& db, plat::Registry& registry);

// Builds the icon registry from the bitmaps folder, the company names and the module rows of
// DeviceUtilitiesMapTab, with the module icon files registered under "Modules\IconPath".
// Throws IconLoadError as NodeIconRegistry::LoadNodeIcons does.
void LoadNodeIcons(NodeIconRegistry& icons, const std::string& bitmapsPath, const CCompanyInfo& companies,
                   plat::db::Database& db, plat::Registry& registry, PictureLoader& loader);

// The domains and devices of the database as CNode records, in the order the domain tree shows
// them: Domains in MapTab order (the first is the root), Devices grouped by domain in MapTab order
// and within a domain in relation-table order. Every record is in state 0. A row with a value that
// cannot be read (text in a number column, a number out of range) is left out and the rest loads;
// `Skipped` says for each such row the table, its key and the column.
struct LoadedNetwork {
    NodeList Domains;
    NodeList Devices;
    int NextMapID = 1;
    std::vector<std::string> Skipped;
};
using LoadProgress = std::function<void(int panel, const std::string& text)>;
LoadedNetwork LoadNetwork(plat::db::Database& db, const NodeIconRegistry& icons, CCompanyInfo& companies,
                          const LoadProgress& progress = {});

// Writes the changes of the model in one transaction: `storeFirst` (the open topology maps) runs
// first inside it; then the rows of the records in `deletedNodes` that are in state 3 are removed,
// and every record of `treeNodes` (tree order) in state 1 or 2 is written (ManagerID included).
// A deleted device keeps its GeneralInfoTab and SNMP rows while a relation row of it is left at the
// end of the pass, so a device moved to another domain in one save keeps the columns the save does
// not write. Only after the commit do the written records go to state 0 and `deletedNodes` empty:
// an error rolls everything back and leaves states and deleted records pending. Runs inside the
// caller's transaction when one is open, else in its own. `deletePictures` is called with the
// TopologyID of each deleted topology (inside the transaction: collect, and act after the commit).
void SaveNetworkChanges(plat::db::Database& db, const std::vector<CNode*>& treeNodes, NodeList& deletedNodes,
                        const std::function<void(int topologyID)>& deletePictures = {},
                        const std::function<void()>& storeFirst = {});

// A found device's rows written straight into the database, as discovery does while no tree is
// shown yet (the first run), with the columns and values the save writes for the same record (one
// row builder for every mode, so that a device answering the same way gets the same rows however
// it was found). A device with no GeneralInfoTab row at its address gets one, under the record's
// DeviceID; one that has a row keeps its DeviceID, AliasName and what the probes stored there, and
// an SNMP device's answer sets DeviceType, DeviceRole, CompanyID, OID and DeviceName. An SNMP
// device's SNMP row is written whole, with the MAC address of its GeneralInfoTab row. True when a
// GeneralInfoTab row was added.
bool StoreFoundDevice(plat::db::Database& db, const CNode& node);

// True while anything waits for the save: a deleted record, or a record in state 1 or 2.
bool HasUnsavedChanges(const std::vector<CNode*>& treeNodes, const NodeList& deletedNodes);
// Marks a record deleted and hands it to the deleted-node list.
void MoveToDeleted(std::unique_ptr<CNode> node, NodeList& deletedNodes);

} // namespace netmgr
