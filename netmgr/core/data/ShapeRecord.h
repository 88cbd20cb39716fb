#pragma once
// The stored records of map objects (80 bytes, in a topology's ObjectGroupInfo) and of the
// user-defined drawing objects (20 bytes, in PublicUDObjCreator.Data), with their record lists.
// No widgets.
#include <plat/draw/RecordList.h>

#include <array>
#include <cstdint>
#include <string>

namespace netmgr {

inline constexpr std::size_t kShapeRecordSize = 80;
inline constexpr std::size_t kSmallRecordSize = 20;
using ShapeRecord = std::array<std::uint8_t, kShapeRecordSize>;
using SmallRecord = std::array<std::uint8_t, kSmallRecordSize>;
using plat::draw::TRecordList;

enum MapObjectKind : std::int32_t {
    UserDefined = 1,
    Device = 2,
    Shape = 3,
    Domain = 4,
    Link = 5,
    Text = 6,
};

// What a map object is and the looks its drawing creator gets back when the map is opened.
struct OrvantoShapeObjectData {
    std::int32_t Kind = 0;
    std::int32_t ObjectID = 0;
    std::int32_t MainObjectNo = 0;
    std::int32_t MainCreatorNo = 0;
    std::int32_t LabelObjectNo = 0;
    std::int32_t LabelCreatorNo = 0;
    std::int32_t ConnectObjectNo = 0;
    std::int32_t ConnectCreatorNo = 0;
    std::int32_t PictureNo = 0;
    std::int32_t PenWidth = 0;
    std::uint8_t PenStyle = 0;
    std::int32_t Color = 0;
    std::uint8_t ShapeType = 0;
    std::uint8_t BrushStyle = 0;
    std::int32_t IconIndex = 0;
    std::int32_t FontColor = 0;
    std::int32_t FontHeight = 0;
    std::int32_t FontSize = 0;
    std::int32_t ListIndex = 0;
    std::string FontName; // kept in memory only
    bool operator==(const OrvantoShapeObjectData&) const = default;
};

// The 80-byte stored record (the reserved slots at offsets 0 and 56 are written as 0 and ignored
// on reading; FontName is not stored).
ShapeRecord EncodeShapeRecord(const OrvantoShapeObjectData& data);
OrvantoShapeObjectData DecodeShapeRecord(const ShapeRecord& record);

// A record list of 80-byte records (MapRecordList / ShapeRecordList).
inline TRecordList NewShapeRecordList()
{
    return TRecordList(kShapeRecordSize);
}
// A record list of 20-byte records (UserObjectRecords, the map clipboard).
inline TRecordList NewSmallRecordList()
{
    return TRecordList(kSmallRecordSize);
}

// A record of the user-defined object registry: record 0 is the header (Id = the last id issued,
// FileNo 0); records 1 .. n - 1 are objects (Id, FileNo of Pic<FileNo>.jpg). The word at offset
// 8 is 1 in both; the slots at 0 and 16 are reserved.
struct UserObjectRecord {
    std::int32_t Id = 0;
    std::int32_t Flag = 1;
    std::int32_t FileNo = 0;
    bool operator==(const UserObjectRecord&) const = default;
};
SmallRecord EncodeUserObjectRecord(const UserObjectRecord& record);
UserObjectRecord DecodeUserObjectRecord(const SmallRecord& record);

} // namespace netmgr
