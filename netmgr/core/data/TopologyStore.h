#pragma once
// The stored topologies: one TologyInfoTab row per saved map (its drawing, its object records and
// the settings of its window) and one background picture file per map in the folder MAP below the
// topology path. No widgets.
#include <plat/db/Database.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace netmgr {

// The values of a map's row that the save writes and the opening reads.
struct TopologyRow {
    int TopologyID = 0;
    int MapID = 0;
    std::vector<std::uint8_t> ImageObjectInfo; // the drawing, as the drawing box stores it
    std::vector<std::uint8_t> ObjectGroupInfo; // the record list of the map objects
    int BackgroundWidth = 100;
    int BackgroundHeight = 100;
    std::int32_t BackgroundColor = 0xFFFFFF;
    float ViewScale = 1.0f;
    bool Grid = false;
    bool operator==(const TopologyRow&) const = default;
};

// The largest background picture a map reads (a picture file is read whole).
inline constexpr std::size_t kMaxPictureBytes = std::size_t(256) << 20;

// A map as it is stored: its row and its background picture file.
struct MapStoredForm {
    TopologyRow Row;
    std::string BackgroundFileExt;            // ".jpg", ".bmp" or empty (no picture)
    std::vector<std::uint8_t> BackgroundFile; // the picture file's bytes
    bool operator==(const MapStoredForm&) const = default;
};

// Finds the row by TopologyID and rewrites it (its MapID stays), or appends one.
void WriteTopologyRow(plat::db::Database& db, const TopologyRow& row);
// The first row in table order whose MapID is `mapID`, or nothing. A value that cannot be read
// throws plat::db::DbError naming the column.
std::optional<TopologyRow> ReadTopologyRow(plat::db::Database& db, int mapID);
// MapID -> the TopologyID of its first row in table order. A row whose keys cannot be read is
// left out and said why in `skipped`.
std::unordered_map<int, int> TopologyIDsByMap(plat::db::Database& db, std::vector<std::string>& skipped);

// Background pictures: "<topology path>MAP/<TopologyID><ext>", ext ".jpg" or ".bmp".
inline constexpr const char* kBackgroundExtensions[] = {".jpg", ".bmp"};
std::string TopologyPictureFolder(const std::string& topologyPath);
std::string TopologyPicturePath(const std::string& topologyPath, int topologyID, const std::string& ext);

} // namespace netmgr
