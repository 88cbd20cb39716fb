#pragma once
// The node icon registry (the main window's icon list): the 15 built-in icons at fixed indexes,
// then one icon per company name, then one per device module row. An image index means the same
// picture in the tree pane, the list pane and on topology maps.
#include "CImageItem.h"
#include "ModuleRegistry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {
class Registry;
}

namespace netmgr {

enum NodeIconIndex : int {
    RootIcon = 0,
    EthernetIcon = 1,
    CompanyGroupIcon = 2,
    FavoriteIcon = 3,
    GroupIcon = 4,
    NotSnmpDeviceIcon = 5,
    GeneralSnmpDeviceIcon = 6,
    DisconnectIcon = 7,
    MapIcon = 8,
    BuildingIcon = 9,
    FloorIcon = 10,
    AreaIcon = 11,
    BoxIcon = 12,
    TopologyIcon = 13,
    IASDeviceIcon = 14,
    BuiltInIconCount = 15,
};

struct BuiltInIcon {
    const char* Name;     // registry name (icon 6 is spelled "GenearlSnmpDevice")
    const char* FileStem; // files FileStem.ico and FileStem.bmp in the bitmaps folder
};
extern const BuiltInIcon kBuiltInIcons[BuiltInIconCount];

// Name given by GetIconName to an index that has no entry.
inline constexpr const char* kUnknownIconName = "GeneralDevice";

// A picture file that could not be read while the registry was built.
class IconLoadError : public std::runtime_error {
public:
    explicit IconLoadError(const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads a picture file; nullptr when the file is missing or not a readable picture.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual NodePicture Load(const std::string& path) = 0;
};

// Reads pictures from files (.ico, .bmp and the other formats of the image library).
class FilePictureLoader : public PictureLoader {
public:
    NodePicture Load(const std::string& path) override;
};

class NodeIconRegistry {
public:
    // Full path of a module's icon file, registered under the module's sysObjectID in the
    // "Modules\IconPath" key; empty when there is none.
    using IconPathLookup = std::function<std::string(const std::string& sysObjectID)>;

    // Builds the registry: built-ins, company icons, module icons (see the .cpp for the file rules).
    // A built-in or company picture that cannot be read throws IconLoadError; the entries loaded so
    // far stay. A module picture that cannot be read falls back to the module's ICON pictures and
    // then to the "SnmpGeneralDevice" pictures; when those fail too, IconLoadError.
    void LoadNodeIcons(const std::string& bitmapsPath, const std::vector<std::string>& companyNames,
                       const std::vector<ModuleRow>& moduleRows, const IconPathLookup& iconPathOf,
                       PictureLoader& loader);
    // Adds one icon per company name from `index` on; returns the next index.
    int LoadCompanyIcons(int index, const std::string& bitmapsPath, const std::vector<std::string>& companyNames,
                         PictureLoader& loader);
    void Clear() { items_.clear(); }

    // Index of the first entry whose trimmed OID equals the trimmed text; 6 when none.
    int GetImageIndexForOID(const std::string& sysObjectID) const;
    // Index of the first entry with exactly that name (case-sensitive); 4 when none.
    int GetImageIndexByName(const std::string& name) const;
    // Name of the entry with that index; "GeneralDevice" when none.
    std::string GetIconName(int imageIndex) const;

    int Count() const { return int(items_.size()); }
    // The entry at a position, or nullptr outside the registry.
    const CImageItem* At(int imageIndex) const;
    const std::vector<std::unique_ptr<CImageItem>>& Items() const { return items_; }

private:
    void Append(NodePicture bitmap, const std::string& oid, const std::string& name, NodePicture icon);
    std::vector<std::unique_ptr<CImageItem>> items_;
};

// Icon files registered per module under "\SOFTWARE\Corvane\Modules\IconPath" (a string value
// named by the sysObjectID); the lookup answers "" when the key or the value is missing, not text
// or unreadable. The registry must outlive the lookup.
NodeIconRegistry::IconPathLookup IconPathsFromRegistry(plat::Registry& registry);

// Icon of a map node loaded from the map table: 0 for the root; by MapRole (1 Map, 2 Building,
// 3 Floor, 4 Area, 5 Box); otherwise the icon named like the map, 4 when there is none.
int MapNodeImageIndex(const NodeIconRegistry& icons, int mapID, int mapRole, const std::string& mapName);
// Icon of a device: 14 for an IAS device; the module icon of an SNMP device (6 when it has none);
// 5 for any other device.
int DeviceImageIndex(const NodeIconRegistry& icons, int deviceType, const std::string& sysObjectID, int iasStatus);

} // namespace netmgr
