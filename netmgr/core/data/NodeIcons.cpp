/*
 * Builds the ordered list of tree and map icons and turns node data into positions in it.
 * LoadNodeIcons empties the list, then adds the built-in pairs, the company pairs and the module
 * pairs through Append, which numbers each entry by its position. The lookups by OID, name or
 * index work on that shared list, so they give useful answers only after a load. MapNodeImageIndex
 * and DeviceImageIndex choose between fixed indexes and those lookups. Pictures are read through a
 * PictureLoader, and IconPathsFromRegistry supplies a path lookup for the module stage.
 */
#include "NodeIcons.h"

#include "CNode.h"

#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Rtl.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace netmgr {

// Rows must stay in the order of NodeIconIndex: Append numbers them by position, while the code
// below returns constants such as NotSnmpDeviceIcon (5) without searching. Swapping two rows would
// show wrong pictures with no error.
const BuiltInIcon kBuiltInIcons[BuiltInIconCount] = {
    {"Root", "Root"},
    {"Ethernet", "Ethernet"},
    {"CompanyGroup", "CompanyGroup"},
    {"Favorite", "Favorite"},
    {"Group", "Group"},
    {"NotSnmpDevice", "NotSnmpDevice"},
    {"GenearlSnmpDevice", "GeneralSnmpDevice"},
    {"Disconnect", "Disconnect"},
    {"Map", "Map"},
    {"Building", "Building"},
    {"Floor", "Floor"},
    {"Area", "Area"},
    {"Box", "Box"},
    {"Topology", "Topology"},
    {"IASDevice", "IASDevice"},
};

namespace {

// Folder values and registry paths may carry Windows separators; file names are appended to the
// folder as they are.
std::string LocalPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

NodePicture LoadOrThrow(PictureLoader& loader, const std::string& path)
{
    NodePicture picture = loader.Load(LocalPath(path));
    if (!picture)
        throw IconLoadError(LocalPath(path));
    return picture;
}

} // namespace

IconLoadError::IconLoadError(const std::string& path)
    : std::runtime_error("Cannot open file \"" + path + "\""), path_(path)
{}

NodePicture FilePictureLoader::Load(const std::string& path)
{
    // Read by content: an installed "Root.ico" may hold a PNG.
    QImageReader reader(QString::fromLocal8Bit(plat::resolvePath(path).c_str()));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<const QImage>(std::move(image));
}

// The size before the push becomes the entry's index, so index and position agree as long as
// entries are only added at the end or all cleared. GetImageIndexForOID and At rely on this.
void NodeIconRegistry::Append(NodePicture bitmap, const std::string& oid, const std::string& name, NodePicture icon)
{
    const int index = int(items_.size());
    items_.push_back(std::make_unique<CImageItem>(index, std::move(bitmap), oid, name, std::move(icon)));
}

void NodeIconRegistry::LoadNodeIcons(const std::string& bitmapsPath, const std::vector<std::string>& companyNames,
                                     const std::vector<ModuleRow>& moduleRows, const IconPathLookup& iconPathOf,
                                     PictureLoader& loader)
{
    items_.clear();
    for (const BuiltInIcon& b : kBuiltInIcons) {
        NodePicture icon = LoadOrThrow(loader, bitmapsPath + b.FileStem + ".ico");
        NodePicture bitmap = LoadOrThrow(loader, bitmapsPath + b.FileStem + ".bmp");
        // Built-in and company entries share the OID "0", so a lookup with a module's own OID
        // passes over them.
        Append(bitmap, "0", b.Name, icon);
    }
    LoadCompanyIcons(BuiltInIconCount, bitmapsPath, companyNames, loader);

    for (const ModuleRow& row : moduleRows) {
        const std::string oid = plat::Trim(row.OID);
        const std::string iconColumn = plat::Trim(row.ICON);
        const std::string registered = iconPathOf ? iconPathOf(oid) : std::string();
        std::string name;
        std::string iconFile;
        std::string pictureFolder;
        if (!registered.empty()) {
            iconFile = registered;
            const std::size_t slash = registered.find_last_of("/\\");
            const std::string fileName = slash == std::string::npos ? registered : registered.substr(slash + 1);
            // Cuts the last four characters as the extension: "C:\Icons\sw1.ico" gives the name
            // "sw1" and the folder "C:\Icons". A file name shorter than four characters gives an
            // empty name.
            name = fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
            pictureFolder = slash == std::string::npos ? std::string(".") : registered.substr(0, slash);
        } else {
            iconFile = bitmapsPath + iconColumn + ".ico";
            name = iconColumn;
        }

        NodePicture icon = loader.Load(LocalPath(iconFile));
        NodePicture bitmap;
        if (icon) {
            if (!pictureFolder.empty()) {
                bitmap = loader.Load(LocalPath(pictureFolder + "/" + name + ".bmp"));
                if (!bitmap)
                    bitmap = loader.Load(LocalPath(bitmapsPath + name + ".bmp"));
            } else {
                bitmap = loader.Load(LocalPath(bitmapsPath + name + ".bmp"));
            }
        }
        // Both pictures are replaced together, even when only the bitmap was missing, so the entry
        // keeps no half of the failed pair. The name becomes the ICON column and stays so even if
        // the general pictures are used in the end.
        if (!icon || !bitmap) {
            name = iconColumn;
            icon = loader.Load(LocalPath(bitmapsPath + iconColumn + ".ico"));
            bitmap = icon ? loader.Load(LocalPath(bitmapsPath + iconColumn + ".bmp")) : nullptr;
            if (!icon || !bitmap) {
                icon = LoadOrThrow(loader, bitmapsPath + "SnmpGeneralDevice.ico");
                bitmap = LoadOrThrow(loader, bitmapsPath + "SnmpGeneralDevice.bmp");
            }
        }
        Append(bitmap, oid, name, icon);
    }
}

// The index parameter only counts: Append numbers the entries itself, so the returned value is the
// true next index only if the caller passes the current Count(). LoadNodeIcons passes 15, right
// after the built-ins.
int NodeIconRegistry::LoadCompanyIcons(int index, const std::string& bitmapsPath,
                                       const std::vector<std::string>& companyNames, PictureLoader& loader)
{
    for (const std::string& company : companyNames) {
        NodePicture bitmap = LoadOrThrow(loader, bitmapsPath + company + ".bmp");
        NodePicture icon = LoadOrThrow(loader, bitmapsPath + company + ".ico");
        Append(bitmap, "0", company, icon);
        ++index;
    }
    return index;
}

int NodeIconRegistry::GetImageIndexForOID(const std::string& sysObjectID) const
{
    const std::string wanted = plat::Trim(sysObjectID);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (plat::Trim(items_[i]->GetOID()) == wanted)
            return int(i);
    return GeneralSnmpDeviceIcon;
}

int NodeIconRegistry::GetImageIndexByName(const std::string& name) const
{
    for (const auto& item : items_)
        if (item->GetName() == name)
            return item->GetImageIndex();
    return GroupIcon;
}

std::string NodeIconRegistry::GetIconName(int imageIndex) const
{
    for (const auto& item : items_)
        if (item->GetImageIndex() == imageIndex)
            return item->GetName();
    return kUnknownIconName;
}

const CImageItem* NodeIconRegistry::At(int imageIndex) const
{
    if (imageIndex < 0 || imageIndex >= int(items_.size()))
        return nullptr;
    return items_[std::size_t(imageIndex)].get();
}

NodeIconRegistry::IconPathLookup IconPathsFromRegistry(plat::Registry& registry)
{
    return [&registry](const std::string& sysObjectID) -> std::string {
        try {
            registry.setRootKey(plat::Hive::LocalMachine);
            if (!registry.openKeyReadOnly(kModuleIconPathKey))
                return {};
            auto value = registry.readValue(sysObjectID);
            // Closed before the value is checked, so a missing or non-text value leaves no key
            // open; the catch does the same after an exception.
            registry.closeKey();
            if (!value || value->type != plat::RegValue::Type::String)
                return {};
            return value->text;
        } catch (const std::exception&) {
            registry.closeKey();
            return {};
        }
    };
}

int MapNodeImageIndex(const NodeIconRegistry& icons, int mapID, int mapRole, const std::string& mapName)
{
    if (mapID == RootMapID)
        return RootIcon;
    static const char* const roleNames[] = {"Map", "Building", "Floor", "Area", "Box"};
    // Role 3 picks roleNames[2], "Floor", which GetImageIndexByName finds at index 10. Roles start
    // at 1, hence the range check and the minus one.
    if (mapRole >= 1 && mapRole <= 5)
        return icons.GetImageIndexByName(roleNames[mapRole - 1]);
    return icons.GetImageIndexByName(mapName);
}

int DeviceImageIndex(const NodeIconRegistry& icons, int deviceType, const std::string& sysObjectID, int iasStatus)
{
    // Tested before the type, so an IAS device gets this icon even when it is also of type 1 with
    // a known OID.
    if (iasStatus == 1)
        return IASDeviceIcon;
    if (deviceType == 1)
        return icons.GetImageIndexForOID(sysObjectID);
    return NotSnmpDeviceIcon;
}

} // namespace netmgr
