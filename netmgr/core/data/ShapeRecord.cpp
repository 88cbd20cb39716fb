/*
 * Converts map object and user object data to and from fixed-size byte records. Each Encode
 * function has a Decode partner that must use the same offsets, or stored maps would be read back
 * wrongly. Numbers go through explicit little-endian helpers, so the layout does not depend on the
 * machine or on struct padding.
 */
#include "ShapeRecord.h"

namespace netmgr {

using plat::draw::readInt32LE;
using plat::draw::writeInt32LE;

ShapeRecord EncodeShapeRecord(const OrvantoShapeObjectData& d)
{
    // The zero fill matters: bytes 0 to 3, 45 to 47 and 54 to 59 are not written below, and equal
    // data must give equal records.
    ShapeRecord r{};
    std::uint8_t* p = r.data();
    writeInt32LE(p + 4, d.Kind);
    writeInt32LE(p + 8, d.ObjectID);
    writeInt32LE(p + 12, d.MainObjectNo);
    writeInt32LE(p + 16, d.MainCreatorNo);
    writeInt32LE(p + 20, d.LabelObjectNo);
    writeInt32LE(p + 24, d.LabelCreatorNo);
    writeInt32LE(p + 28, d.ConnectObjectNo);
    writeInt32LE(p + 32, d.ConnectCreatorNo);
    writeInt32LE(p + 36, d.PictureNo);
    writeInt32LE(p + 40, d.PenWidth);
    p[44] = d.PenStyle;
    writeInt32LE(p + 48, d.Color);
    p[52] = d.ShapeType;
    p[53] = d.BrushStyle;
    writeInt32LE(p + 60, d.IconIndex);
    writeInt32LE(p + 64, d.FontColor);
    writeInt32LE(p + 68, d.FontHeight);
    writeInt32LE(p + 72, d.FontSize);
    writeInt32LE(p + 76, d.ListIndex);
    return r;
}

OrvantoShapeObjectData DecodeShapeRecord(const ShapeRecord& r)
{
    const std::uint8_t* p = r.data();
    // FontName has no slot in the record, so it comes back empty; a round trip compares equal only
    // when it was empty before.
    OrvantoShapeObjectData d;
    d.Kind = readInt32LE(p + 4);
    d.ObjectID = readInt32LE(p + 8);
    d.MainObjectNo = readInt32LE(p + 12);
    d.MainCreatorNo = readInt32LE(p + 16);
    d.LabelObjectNo = readInt32LE(p + 20);
    d.LabelCreatorNo = readInt32LE(p + 24);
    d.ConnectObjectNo = readInt32LE(p + 28);
    d.ConnectCreatorNo = readInt32LE(p + 32);
    d.PictureNo = readInt32LE(p + 36);
    d.PenWidth = readInt32LE(p + 40);
    d.PenStyle = p[44];
    d.Color = readInt32LE(p + 48);
    d.ShapeType = p[52];
    d.BrushStyle = p[53];
    d.IconIndex = readInt32LE(p + 60);
    d.FontColor = readInt32LE(p + 64);
    d.FontHeight = readInt32LE(p + 68);
    d.FontSize = readInt32LE(p + 72);
    d.ListIndex = readInt32LE(p + 76);
    return d;
}

SmallRecord EncodeUserObjectRecord(const UserObjectRecord& u)
{
    // Bytes 0 to 3 and 16 to 19 keep this zero.
    SmallRecord r{};
    writeInt32LE(r.data() + 4, u.Id);
    writeInt32LE(r.data() + 8, u.Flag);
    writeInt32LE(r.data() + 12, u.FileNo);
    return r;
}

UserObjectRecord DecodeUserObjectRecord(const SmallRecord& r)
{
    return {readInt32LE(r.data() + 4), readInt32LE(r.data() + 8), readInt32LE(r.data() + 12)};
}

} // namespace netmgr
