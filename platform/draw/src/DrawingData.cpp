#include "plat/draw/DrawingData.h"

#include <set>

#include <fmt/format.h>

namespace plat::draw {
namespace {

constexpr std::uint8_t Magic[4] = {'O', 'D', 'R', 'W'};
constexpr std::uint32_t MaxTextBytes = 65536;

class Writer {
public:
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v)); u8(static_cast<std::uint8_t>(v >> 8)); }
    void i32(std::int32_t v)
    {
        std::uint8_t b[4];
        writeInt32LE(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void u32(std::uint32_t v) { i32(static_cast<std::int32_t>(v)); }
    void str(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> out;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
    void need(std::size_t n, const char* what) const
    {
        if (bytes.size() - pos < n)
            throw FormatError(fmt::format("drawing ends inside {} (offset {})", what, pos));
    }
    std::uint8_t u8(const char* what)
    {
        need(1, what);
        return bytes[pos++];
    }
    std::uint16_t u16(const char* what)
    {
        need(2, what);
        std::uint16_t v = static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        return v;
    }
    std::int32_t i32(const char* what)
    {
        need(4, what);
        std::int32_t v = readInt32LE(bytes.data() + pos);
        pos += 4;
        return v;
    }
    std::uint32_t u32(const char* what) { return static_cast<std::uint32_t>(i32(what)); }
    bool flag(const char* what)
    {
        std::uint8_t v = u8(what);
        if (v > 1)
            throw FormatError(fmt::format("{} is {} (0 or 1 expected)", what, v));
        return v == 1;
    }
    std::string str(const char* what)
    {
        std::uint32_t n = u32(what);
        if (n > MaxTextBytes)
            throw FormatError(fmt::format("{} of {} bytes is too long", what, n));
        need(n, what);
        std::string s(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return s;
    }
    // A count of items of at least `minSize` bytes each that must fit in what is left.
    std::uint32_t count(const char* what, std::size_t minSize)
    {
        std::uint32_t n = u32(what);
        if (n > (bytes.size() - pos) / minSize)
            throw FormatError(fmt::format("{} {} exceeds the data left", what, n));
        return n;
    }
    bool atEnd() const { return pos == bytes.size(); }
    std::size_t pos = 0;
    std::span<const std::uint8_t> bytes;
};

void writePicture(Writer& w, const PictureRef& p)
{
    w.u8(static_cast<std::uint8_t>(p.kind));
    w.i32(p.id);
}

PictureRef readPicture(Reader& r)
{
    PictureRef p;
    std::uint8_t kind = r.u8("picture kind");
    if (kind > static_cast<std::uint8_t>(PictureKind::Background))
        throw FormatError(fmt::format("unknown picture kind {}", kind));
    p.kind = static_cast<PictureKind>(kind);
    p.id = r.i32("picture id");
    return p;
}

constexpr std::size_t MinCreatorBytes = 2 + 1 + 1 + 4 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4 + 1 + 5 + 4 + 4 + 4 + 1 +
                                        4 + 4 + 1;
constexpr std::size_t MinObjectBytes = 2 + 2 + 1 + 1 + 16 + 4 + 5 + 6;

} // namespace

std::vector<std::uint8_t> EncodeDrawing(const DrawingData& d)
{
    Writer w;
    w.out.insert(w.out.end(), Magic, Magic + 4);
    w.u16(DrawingStreamVersion);
    w.i32(d.width);
    w.i32(d.height);
    w.i32(d.color);
    w.u8(d.gridVisible ? 1 : 0);
    w.i32(d.gridSize);
    w.i32(d.gridColor);
    w.i32(d.shadowDx);
    w.i32(d.shadowDy);
    w.i32(d.shadowColor);
    w.u32(d.nextNumber);
    w.u32(static_cast<std::uint32_t>(d.creators.size()));
    for (const CreatorData& c : d.creators) {
        w.u16(static_cast<std::uint16_t>(c.number));
        w.u8(static_cast<std::uint8_t>(c.cls));
        w.u8(c.layer);
        w.i32(c.zOrder);
        w.i32(c.slave);
        w.i32(c.master);
        w.u8(c.createBoxObjects ? 1 : 0);
        const Generator& g = c.gen;
        w.i32(g.penColor);
        w.u8(g.penStyle);
        w.i32(g.penWidth);
        w.i32(g.brushColor);
        w.u8(g.brushStyle);
        w.str(g.fontName);
        w.i32(g.fontHeight);
        w.i32(g.fontSize);
        w.i32(g.fontColor);
        w.u8(g.shapeType);
        writePicture(w, g.picture);
        w.u32(g.options);
        w.i32(g.width);
        w.i32(g.height);
        w.u8(g.alignment);
    }
    w.u32(static_cast<std::uint32_t>(d.objects.size()));
    for (const ObjectData& o : d.objects) {
        w.u16(o.number);
        w.u16(static_cast<std::uint16_t>(o.creator));
        w.u8(o.layer);
        w.u8(o.visible ? 1 : 0);
        w.i32(o.left);
        w.i32(o.top);
        w.i32(o.right);
        w.i32(o.bottom);
        w.str(o.text);
        writePicture(w, o.picture);
        w.u16(o.master);
        w.u16(o.end1);
        w.u16(o.end2);
    }
    return std::move(w.out);
}

DrawingData DecodeDrawing(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    r.need(4, "the drawing's mark");
    if (!std::equal(Magic, Magic + 4, bytes.begin()))
        throw FormatError("not a stored drawing");
    r.pos = 4;
    std::uint16_t version = r.u16("version");
    if (version != DrawingStreamVersion)
        throw FormatError(fmt::format("drawing version {} is not known (version {} expected)", version,
                                      DrawingStreamVersion));
    DrawingData d;
    d.width = r.i32("width");
    d.height = r.i32("height");
    if (d.width <= 0 || d.height <= 0)
        throw FormatError(fmt::format("drawing size {} x {} is not valid", d.width, d.height));
    d.color = r.i32("colour");
    d.gridVisible = r.flag("grid flag");
    d.gridSize = r.i32("grid size");
    if (d.gridSize <= 0)
        throw FormatError(fmt::format("grid size {} is not valid", d.gridSize));
    d.gridColor = r.i32("grid colour");
    d.shadowDx = r.i32("shadow offset");
    d.shadowDy = r.i32("shadow offset");
    d.shadowColor = r.i32("shadow colour");
    d.nextNumber = r.u32("next object number");
    if (d.nextNumber < 1 || d.nextNumber > MaxObjectNumber + 1)
        throw FormatError(fmt::format("next object number {} is out of range", d.nextNumber));

    std::set<std::int32_t> creatorNumbers;
    std::uint32_t nc = r.count("creator count", MinCreatorBytes);
    d.creators.reserve(nc);
    for (std::uint32_t i = 0; i < nc; ++i) {
        CreatorData c;
        c.number = static_cast<std::int16_t>(r.u16("creator number"));
        std::uint8_t cls = r.u8("creator class");
        if (cls > static_cast<std::uint8_t>(CreatorClass::LineDepends))
            throw FormatError(fmt::format("creator {} has unknown class {}", c.number, cls));
        c.cls = static_cast<CreatorClass>(cls);
        c.layer = r.u8("creator layer");
        if (c.layer > 1)
            throw FormatError(fmt::format("creator {} names layer {}", c.number, c.layer));
        c.zOrder = r.i32("creator z-order");
        c.slave = r.i32("slave creator");
        c.master = r.i32("master creator");
        c.createBoxObjects = r.flag("box flag");
        Generator& g = c.gen;
        g.penColor = r.i32("pen colour");
        g.penStyle = r.u8("pen style");
        g.penWidth = r.i32("pen width");
        g.brushColor = r.i32("brush colour");
        g.brushStyle = r.u8("brush style");
        g.fontName = r.str("font name");
        g.fontHeight = r.i32("font height");
        g.fontSize = r.i32("font size");
        g.fontColor = r.i32("font colour");
        g.shapeType = r.u8("shape type");
        g.picture = readPicture(r);
        g.options = r.u32("options");
        g.width = r.i32("point width");
        g.height = r.i32("point height");
        g.alignment = r.u8("alignment");
        if (g.penStyle > psClear || g.brushStyle > bsDiagCross || g.shapeType > stRoundRect || g.alignment > taCenter)
            throw FormatError(fmt::format("creator {} has looks out of range", c.number));
        if (!creatorNumbers.insert(c.number).second)
            throw FormatError(fmt::format("creator number {} appears twice", c.number));
        d.creators.push_back(std::move(c));
    }
    for (const CreatorData& c : d.creators)
        for (std::int32_t ref : {c.slave, c.master})
            if (ref != NoCreator && !creatorNumbers.count(ref))
                throw FormatError(fmt::format("creator {} refers to missing creator {}", c.number, ref));

    std::set<std::uint16_t> objectNumbers;
    std::uint32_t no = r.count("object count", MinObjectBytes);
    d.objects.reserve(no);
    for (std::uint32_t i = 0; i < no; ++i) {
        ObjectData o;
        o.number = r.u16("object number");
        o.creator = static_cast<std::int16_t>(r.u16("object creator"));
        o.layer = r.u8("object layer");
        o.visible = r.flag("visibility");
        o.left = r.i32("rectangle");
        o.top = r.i32("rectangle");
        o.right = r.i32("rectangle");
        o.bottom = r.i32("rectangle");
        o.text = r.str("text");
        o.picture = readPicture(r);
        o.master = r.u16("master object");
        o.end1 = r.u16("line end");
        o.end2 = r.u16("line end");
        if (o.number == 0)
            throw FormatError("object number 0 is not valid");
        if (o.layer > 1)
            throw FormatError(fmt::format("object {} names layer {}", o.number, o.layer));
        if (!creatorNumbers.count(o.creator))
            throw FormatError(fmt::format("object {} refers to missing creator {}", o.number, o.creator));
        if (!objectNumbers.insert(o.number).second)
            throw FormatError(fmt::format("object number {} appears twice", o.number));
        if (i > 0 && o.layer > d.objects.back().layer)
            throw FormatError("objects are not stored layer by layer");
        d.objects.push_back(std::move(o));
    }
    for (const ObjectData& o : d.objects)
        for (std::uint16_t ref : {o.master, o.end1, o.end2})
            if (ref != 0 && (ref == o.number || !objectNumbers.count(ref)))
                throw FormatError(fmt::format("object {} refers to missing object {}", o.number, ref));
    if (!r.atEnd())
        throw FormatError(fmt::format("{} bytes follow the drawing", bytes.size() - r.pos));
    return d;
}

} // namespace plat::draw
