/*
 * Reads and writes the TologyInfoTab rows that hold a topology's drawing data, and builds the
 * paths of its picture files. Writing is keyed by TopologyID, while reading starts from a MapID;
 * TopologyIDsByMap gives the link between the two for the whole table. Both readers go in rowid
 * order, so the first row counts when a map has several. A bad value stops ReadTopologyRow with an
 * error but costs TopologyIDsByMap only that row.
 */
#include "TopologyStore.h"

#include <plat/Paths.h>
#include <plat/db/Dataset.h>

#include <fmt/format.h>

namespace netmgr {

using plat::db::Database;
using plat::db::DbError;
using plat::db::Query;
using plat::db::Value;

void WriteTopologyRow(Database& db, const TopologyRow& row)
{
    std::vector<std::pair<std::string, Value>> values = {
        {"Tid", row.TopologyID},
        {"Image", Value(row.ImageObjectInfo)},
        {"Objects", Value(row.ObjectGroupInfo)},
        {"Width", row.BackgroundWidth},
        {"Height", row.BackgroundHeight},
        {"Color", row.BackgroundColor},
        {"Scale", static_cast<double>(row.ViewScale)},
        {"Grid", row.Grid ? 1 : 0},
    };
    const int changed = db.execute("update TologyInfoTab set ImageObjectInfo=:Image, ObjectGroupInfo=:Objects, "
                                   "BackgroundWidth=:Width, BackgroundHeight=:Height, BackgroundColor=:Color, "
                                   "ViewScale=:Scale, Grid=:Grid where TopologyID=:Tid",
                                   values);
    // The update is tried first and its row count decides: 0 means no row has this TopologyID yet,
    // so the insert follows. An existing row keeps its MapID, since the update does not set it.
    if (changed > 0)
        return;
    // Added only now because the update has no :Mid parameter.
    values.emplace_back("Mid", row.MapID);
    db.execute("insert into TologyInfoTab (TopologyID, MapID, ImageObjectInfo, ObjectGroupInfo, BackgroundWidth, "
               "BackgroundHeight, BackgroundColor, ViewScale, Grid) values (:Tid, :Mid, :Image, :Objects, :Width, "
               ":Height, :Color, :Scale, :Grid)",
               values);
}

std::optional<TopologyRow> ReadTopologyRow(Database& db, int mapID)
{
    Query q(db);
    q.setSql("select TopologyID, MapID, ImageObjectInfo, ObjectGroupInfo, BackgroundWidth, BackgroundHeight, "
             "BackgroundColor, ViewScale, Grid from TologyInfoTab where MapID=:Mid order by rowid limit 1");
    q.paramByName("Mid").setAsInteger(mapID);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TopologyRow row;
    // Follows the column being read so that the catch can name it; each read must assign it before
    // the value is converted.
    const char* column = "TopologyID";
    try {
        row.TopologyID = q.fieldByName(column).asInteger();
        row.MapID = q.fieldByName(column = "MapID").asInteger();
        auto blob = [&](const char* name) {
            plat::db::Field& f = q.fieldByName(column = name);
            // Text or a number in a blob column is refused here instead of being taken as drawing
            // bytes; null is let through.
            if (!f.isNull() && !f.value().isBytes())
                throw DbError("it holds no binary data");
            return f.asBytes();
        };
        row.ImageObjectInfo = blob("ImageObjectInfo");
        row.ObjectGroupInfo = blob("ObjectGroupInfo");
        auto number = [&](const char* name, int fallback) {
            plat::db::Field& f = q.fieldByName(column = name);
            return f.isNull() ? fallback : f.asInteger();
        };
        row.BackgroundWidth = number("BackgroundWidth", row.BackgroundWidth);
        row.BackgroundHeight = number("BackgroundHeight", row.BackgroundHeight);
        row.BackgroundColor = number("BackgroundColor", row.BackgroundColor);
        plat::db::Field& scale = q.fieldByName(column = "ViewScale");
        row.ViewScale = scale.isNull() ? 1.0f : static_cast<float>(scale.asFloat());
        row.Grid = q.fieldByName(column = "Grid").asBoolean();
    } catch (const DbError& e) {
        throw DbError(fmt::format("its stored row cannot be read: column {}: {}", column, e.what()));
    }
    return row;
}

std::unordered_map<int, int> TopologyIDsByMap(Database& db, std::vector<std::string>& skipped)
{
    std::unordered_map<int, int> ids;
    Query q(db);
    q.setSql("select MapID, TopologyID from TologyInfoTab order by rowid");
    q.open();
    plat::db::Field& mapID = q.fieldByName("MapID");
    plat::db::Field& topologyID = q.fieldByName("TopologyID");
    for (q.first(); !q.eof(); q.next()) {
        try {
            // emplace leaves an existing key alone, so for the rows (7, 3) and (7, 9) map 7 keeps
            // topology 3.
            ids.emplace(mapID.asInteger(), topologyID.asInteger());
        } catch (const DbError& e) {
            skipped.push_back(
                fmt::format("TologyInfoTab: a row is left out: its MapID or TopologyID cannot be read: {}", e.what()));
        }
    }
    return ids;
}

std::string TopologyPictureFolder(const std::string& topologyPath)
{
    // No separator is added before MAP: "data/" makes "data/MAP" but "data" makes "dataMAP", so
    // the path must end with one.
    return plat::resolvePath(topologyPath + "MAP");
}

std::string TopologyPicturePath(const std::string& topologyPath, int topologyID, const std::string& ext)
{
    // The extension brings its own dot: 12 and ".jpg" end in "/12.jpg".
    return fmt::format("{}/{}{}", TopologyPictureFolder(topologyPath), topologyID, ext);
}

} // namespace netmgr
