#pragma once
// The stored drawing: the drawing box's settings, every creator with its number and generator, and
// every object with its number, creator, geometry, text, picture reference, layer, stacking place
// and visibility. Geometry is in whole drawing units. The byte form is versioned and little-endian
// and depends on nothing but these values, so a drawing loaded and saved again gives the same
// bytes. No widgets.
#include "RecordList.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::draw {

// Colours are the class library's 0x00BBGGRR values.
using DrawColor = std::int32_t;

enum PenStyle : std::uint8_t { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5 };
// Brush styles in the numbering the map records store.
enum BrushStyle : std::uint8_t {
    bsSolid = 0,
    bsClear = 1,
    bsHorizontal = 2,
    bsVertical = 3,
    bsFDiagonal = 4,
    bsBDiagonal = 5,
    bsCross = 6,
    bsDiagCross = 7
};
// Shape types of box objects; 3 is not used and draws as a rectangle.
enum ShapeType : std::uint8_t { stRectangle = 0, stEllipse = 1, stCircle = 2, stRoundRect = 4 };
// Generator options.
enum GeneratorOption : std::uint32_t {
    goStretchPicture = 1u << 0, // the picture fills the object's rectangle
    goDontFind = 1u << 1,       // the object cannot be found by the mouse
    goShadow = 1u << 2,         // the object casts the drawing box's shadow
};
enum TextAlign : std::uint8_t { taLeftTop = 0, taCenter = 1 };

// Where a picture comes from; the drawing stores the reference, never the pixels. The program
// that shows the drawing resolves it; a reference that no longer resolves draws empty.
enum class PictureKind : std::uint8_t { None = 0, Icon = 1, UserObject = 2, Network = 3, Background = 4 };
struct PictureRef {
    PictureKind kind = PictureKind::None;
    std::int32_t id = 0;
    bool operator==(const PictureRef&) const = default;
    bool empty() const { return kind == PictureKind::None; }
};

// The looks a creator gives every object it makes.
struct Generator {
    DrawColor penColor = 0x000000;
    std::uint8_t penStyle = psSolid;
    std::int32_t penWidth = 1;
    DrawColor brushColor = 0xFFFFFF;
    std::uint8_t brushStyle = bsSolid;
    std::string fontName = "Arial";
    std::int32_t fontHeight = 30; // text height in drawing units
    std::int32_t fontSize = 0;    // point size (used when fontHeight is 0)
    DrawColor fontColor = 0x000000;
    std::uint8_t shapeType = stRectangle;
    PictureRef picture;
    std::uint32_t options = 0;
    std::int32_t width = 8; // size of point objects
    std::int32_t height = 8;
    std::uint8_t alignment = taLeftTop;
    bool operator==(const Generator&) const = default;
};

enum class CreatorClass : std::uint8_t { Points = 0, Lines = 1, Text = 2, LineDepends = 3 };

inline constexpr std::int32_t kNoCreator = INT32_MIN;

struct CreatorData {
    std::int16_t number = 0;
    CreatorClass cls = CreatorClass::Points;
    Generator gen;
    std::uint8_t layer = 0;
    std::int32_t zOrder = 0;
    std::int32_t slave = kNoCreator;  // number of the slave creator
    std::int32_t master = kNoCreator; // number of the end-point creator of a line creator
    bool createBoxObjects = false;
    bool operator==(const CreatorData&) const = default;
};

struct ObjectData {
    std::uint16_t number = 0;
    std::int16_t creator = 0;
    std::uint8_t layer = 0;
    bool visible = true;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
    PictureRef picture;       // the object's own picture; none = its creator's
    std::uint16_t master = 0; // a slave's master object (0 none)
    std::uint16_t end1 = 0;   // a line's two end objects
    std::uint16_t end2 = 0;
    bool operator==(const ObjectData&) const = default;
};

// The drawing box's own settings.
struct BoxSettings {
    std::int32_t width = 3000, height = 3000;
    DrawColor color = 0xFFFFFF;
    bool gridVisible = false;
    std::int32_t gridSize = 50;
    DrawColor gridColor = 0xC0C0C0;
    std::int32_t shadowDx = 10, shadowDy = 7;
    DrawColor shadowColor = 0x808080;
    bool operator==(const BoxSettings&) const = default;
};

struct DrawingData {
    BoxSettings box;
    std::uint32_t nextNumber = 1;      // next object number; 65536 once the numbers ran out
    std::vector<CreatorData> creators; // ascending numbers
    std::vector<ObjectData> objects;   // layer 1 first, each layer from back to front
    bool operator==(const DrawingData&) const = default;
};

inline constexpr std::uint16_t kDrawingStreamVersion = 1;
inline constexpr std::uint32_t kMaxObjectNumber = 65535;

std::vector<std::uint8_t> EncodeDrawing(const DrawingData& drawing);
// Reads a stored drawing; a damaged one (wrong magic, unknown version, counts beyond the data,
// duplicate numbers, references to missing creators or objects, bytes left over) throws
// FormatError. Nothing is read past the end of `bytes`.
DrawingData DecodeDrawing(std::span<const std::uint8_t> bytes);

} // namespace plat::draw
