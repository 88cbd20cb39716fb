/*
 * Turns a DrawingData into a flat little-endian byte stream and back. One set of field templates
 * names the fields of each part in stored order and runs with Writer for encoding and with Reader
 * for decoding, so both directions share one layout. The stream holds a four-byte mark, the
 * version, the box fields, the next object number, the counted creators and the counted objects.
 * Decoding throws FormatError at the first broken rule. It reads creators before objects, because
 * each object is checked against the creator numbers gathered so far.
 */
#include "plat/draw/DrawingData.h"

#include <fmt/format.h>

#include <set>

namespace plat::draw {
namespace {

constexpr std::uint8_t kMagic[4] = {'O', 'D', 'R', 'W'};
// Counts bytes, not characters. Reader::str still accepts a string of exactly this length.
constexpr std::uint32_t kMaxTextBytes = 65536;

// Has the same method names and argument order as Reader, so the field templates compile with
// either. The `what` labels matter only for Reader's error texts and are ignored here.
class Writer {
public:
    void u8(const std::uint8_t& v, const char*) { out.push_back(v); }
    void u16(const std::uint16_t& v, const char*)
    {
        // Low byte first: 0x1234 is stored as 34 12.
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void i16(const std::int16_t& v, const char* what) { u16(static_cast<std::uint16_t>(v), what); }
    void i32(const std::int32_t& v, const char*)
    {
        std::uint8_t b[4];
        writeInt32LE(b, v);
        out.insert(out.end(), b, b + 4);
    }
    // The cast keeps all 32 bits, so 0xFFFFFFFF travels as -1 and Reader::u32 casts it back.
    void u32(const std::uint32_t& v, const char* what) { i32(static_cast<std::int32_t>(v), what); }
    void flag(const bool& v, const char*) { out.push_back(v ? 1 : 0); }
    void str(const std::string& s, const char* what)
    {
        // The length prefix counts bytes and no terminator follows, so an empty string takes four
        // bytes and a text may contain zero bytes.
        u32(static_cast<std::uint32_t>(s.size()), what);
        out.insert(out.end(), s.begin(), s.end());
    }
    template <class E>
    void enumeration(const E& v, E, const char* what)
    {
        u8(static_cast<std::uint8_t>(v), what);
    }
    std::vector<std::uint8_t> out;
};

// Walks over bytes it does not own, so they must outlive it. `pos` moves only after need() has
// passed and therefore stays within the span; the unsigned subtraction in need() relies on that.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
    void need(std::size_t n, const char* what) const
    {
        // Comparing with what is left, instead of adding n to pos, cannot wrap around for a huge
        // n.
        if (bytes.size() - pos < n)
            throw FormatError(fmt::format("drawing ends inside {} (offset {})", what, pos));
    }
    void u8(std::uint8_t& v, const char* what)
    {
        need(1, what);
        v = bytes[pos++];
    }
    void u16(std::uint16_t& v, const char* what)
    {
        need(2, what);
        v = static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
    }
    void i16(std::int16_t& v, const char* what)
    {
        std::uint16_t u;
        u16(u, what);
        v = static_cast<std::int16_t>(u);
    }
    void i32(std::int32_t& v, const char* what)
    {
        need(4, what);
        v = readInt32LE(bytes.data() + pos);
        pos += 4;
    }
    void u32(std::uint32_t& v, const char* what)
    {
        std::int32_t i;
        i32(i, what);
        v = static_cast<std::uint32_t>(i);
    }
    void flag(bool& v, const char* what)
    {
        std::uint8_t b;
        u8(b, what);
        // Bytes 2 to 255 are refused rather than read as true, so each flag has just one stored
        // form per value.
        if (b > 1)
            throw FormatError(fmt::format("{} is {} (0 or 1 expected)", what, b));
        v = b == 1;
    }
    void str(std::string& s, const char* what)
    {
        std::uint32_t n;
        u32(n, what);
        if (n > kMaxTextBytes)
            throw FormatError(fmt::format("{} of {} bytes is too long", what, n));
        need(n, what);
        s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
    }
    // An enumeration stored as a byte, at most `last`.
    template <class E>
    void enumeration(E& v, E last, const char* what)
    {
        std::uint8_t b;
        u8(b, what);
        // The byte is unsigned, so only the upper bound needs a test. `last` has to be the highest
        // enumerator, or valid values above it are refused.
        if (b > static_cast<std::uint8_t>(last))
            throw FormatError(fmt::format("{} {} is not known", what, b));
        v = static_cast<E>(b);
    }
    // A count of items of at least `minSize` bytes each that must fit in what is left.
    std::uint32_t count(const char* what, std::size_t minSize)
    {
        std::uint32_t n;
        u32(n, what);
        // Dividing avoids the overflow that n * minSize could have. With 100 bytes left and a
        // minimum of 37, at most 2 items pass. This keeps the callers' reserve() in proportion to
        // the input.
        if (n > (bytes.size() - pos) / minSize)
            throw FormatError(fmt::format("{} {} exceeds the data left", what, n));
        return n;
    }
    std::size_t pos = 0;
    std::span<const std::uint8_t> bytes;
};

// The fields of each part in stored order, for the writer (const data) and the reader alike.
template <class IO, class P>
void pictureFields(IO& io, P& p)
{
    io.enumeration(p.kind, PictureKind::Background, "picture kind");
    io.i32(p.id, "picture id");
}

// Reordering, adding or resizing a field here changes the stored layout for writing and reading at
// once, so it concerns the stream version too.
template <class IO, class B>
void boxFields(IO& io, B& b)
{
    io.i32(b.width, "width");
    io.i32(b.height, "height");
    io.i32(b.color, "colour");
    io.flag(b.gridVisible, "grid flag");
    io.i32(b.gridSize, "grid size");
    io.i32(b.gridColor, "grid colour");
    io.i32(b.shadowDx, "shadow offset");
    io.i32(b.shadowDy, "shadow offset");
    io.i32(b.shadowColor, "shadow colour");
}

// One creator takes 66 bytes plus its font name; kMinCreatorBytes has to follow any change here.
// Style bytes are read as they come, and checkCreator tests their ranges afterwards.
template <class IO, class C>
void creatorFields(IO& io, C& c)
{
    io.i16(c.number, "creator number");
    io.enumeration(c.cls, CreatorClass::LineDepends, "creator class");
    io.u8(c.layer, "creator layer");
    io.i32(c.zOrder, "creator z-order");
    io.i32(c.slave, "slave creator");
    io.i32(c.master, "master creator");
    io.flag(c.createBoxObjects, "box flag");
    auto& g = c.gen;
    io.i32(g.penColor, "pen colour");
    io.u8(g.penStyle, "pen style");
    io.i32(g.penWidth, "pen width");
    io.i32(g.brushColor, "brush colour");
    io.u8(g.brushStyle, "brush style");
    io.str(g.fontName, "font name");
    io.i32(g.fontHeight, "font height");
    io.i32(g.fontSize, "font size");
    io.i32(g.fontColor, "font colour");
    io.u8(g.shapeType, "shape type");
    pictureFields(io, g.picture);
    io.u32(g.options, "options");
    io.i32(g.width, "point width");
    io.i32(g.height, "point height");
    io.u8(g.alignment, "alignment");
}

// The master and both line ends are stored as object numbers, with 0 for none. They can name
// objects stored later, so they are not resolved here.
template <class IO, class O>
void objectFields(IO& io, O& o)
{
    io.u16(o.number, "object number");
    io.i16(o.creator, "object creator");
    io.u8(o.layer, "object layer");
    io.flag(o.visible, "visibility");
    io.i32(o.left, "rectangle");
    io.i32(o.top, "rectangle");
    io.i32(o.right, "rectangle");
    io.i32(o.bottom, "rectangle");
    io.str(o.text, "text");
    pictureFields(io, o.picture);
    io.u16(o.master, "master object");
    io.u16(o.end1, "line end");
    io.u16(o.end2, "line end");
}

// Smallest stored sizes, for bounding counts by what is left.
constexpr std::size_t kMinCreatorBytes = 2 + 1 + 1 + 4 * 3 + 1 + (4 + 1 + 4 + 4 + 1 + 4 + 4 * 3 + 1 + 5 + 4 * 3 + 1);
// Adds up to 37 bytes for an object with empty text: the 4 is the text's length prefix, the 5 the
// picture's kind and id, the 6 the master and both line ends. A value above the true minimum would
// make count() refuse valid drawings.
constexpr std::size_t kMinObjectBytes = 2 + 2 + 1 + 1 + 16 + 4 + 5 + 6;

// Checks one creator and enters its number in `numbers`. Its slave and master are left to
// DecodeDrawing, since they may name creators not yet read.
void checkCreator(const CreatorData& c, std::set<std::int32_t>& numbers)
{
    const Generator& g = c.gen;
    if (c.layer > 1)
        throw FormatError(fmt::format("creator {} names layer {}", c.number, c.layer));
    if (g.penStyle > psClear || g.brushStyle > bsDiagCross || g.shapeType > stRoundRect || g.alignment > taCenter)
        throw FormatError(fmt::format("creator {} has looks out of range", c.number));
    if (!numbers.insert(c.number).second)
        throw FormatError(fmt::format("creator number {} appears twice", c.number));
}

// Expects `creators` to be complete, while `numbers` grows with each object. `previous` is null
// for the first object.
void checkObject(const ObjectData& o, const ObjectData* previous, const std::set<std::int32_t>& creators,
                 std::set<std::uint16_t>& numbers)
{
    if (o.number == 0)
        throw FormatError("object number 0 is not valid");
    if (o.layer > 1)
        throw FormatError(fmt::format("object {} names layer {}", o.number, o.layer));
    if (!creators.count(o.creator))
        throw FormatError(fmt::format("object {} refers to missing creator {}", o.number, o.creator));
    if (!numbers.insert(o.number).second)
        throw FormatError(fmt::format("object number {} appears twice", o.number));
    // Layers may stay equal or fall: 1, 1, 0 passes, while 1, 0, 1 fails at the third object.
    if (previous && o.layer > previous->layer)
        throw FormatError("objects are not stored layer by layer");
}

} // namespace

std::vector<std::uint8_t> EncodeDrawing(const DrawingData& d)
{
    Writer w;
    w.out.assign(kMagic, kMagic + 4);
    w.u16(kDrawingStreamVersion, "version");
    boxFields(w, d.box);
    w.u32(d.nextNumber, "next object number");
    w.u32(static_cast<std::uint32_t>(d.creators.size()), "creator count");
    for (const CreatorData& c : d.creators)
        creatorFields(w, c);
    w.u32(static_cast<std::uint32_t>(d.objects.size()), "object count");
    for (const ObjectData& o : d.objects)
        objectFields(w, o);
    // A member of a local is not moved implicitly on return; without std::move the whole buffer
    // would be copied.
    return std::move(w.out);
}

DrawingData DecodeDrawing(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    r.need(4, "the drawing's mark");
    // The need(4) before this keeps the comparison inside the span.
    if (!std::equal(kMagic, kMagic + 4, bytes.begin()))
        throw FormatError("not a stored drawing");
    r.pos = 4;
    std::uint16_t version;
    r.u16(version, "version");
    if (version != kDrawingStreamVersion)
        throw FormatError(
            fmt::format("drawing version {} is not known (version {} expected)", version, kDrawingStreamVersion));
    DrawingData d;
    boxFields(r, d.box);
    if (d.box.width <= 0 || d.box.height <= 0 || d.box.gridSize <= 0)
        throw FormatError(
            fmt::format("drawing size {} x {} or grid {} is not valid", d.box.width, d.box.height, d.box.gridSize));
    r.u32(d.nextNumber, "next object number");
    // One past the highest object number is allowed: it is the next number once the highest has
    // been used.
    if (d.nextNumber < 1 || d.nextNumber > kMaxObjectNumber + 1)
        throw FormatError(fmt::format("next object number {} is out of range", d.nextNumber));

    std::set<std::int32_t> creatorNumbers;
    const std::uint32_t nc = r.count("creator count", kMinCreatorBytes);
    d.creators.reserve(nc);
    for (std::uint32_t i = 0; i < nc; ++i) {
        CreatorData c;
        creatorFields(r, c);
        checkCreator(c, creatorNumbers);
        d.creators.push_back(std::move(c));
    }
    // Runs after all creators are read, so a reference may point forward as well as back.
    for (const CreatorData& c : d.creators)
        for (std::int32_t ref : {c.slave, c.master})
            if (ref != kNoCreator && !creatorNumbers.count(ref))
                throw FormatError(fmt::format("creator {} refers to missing creator {}", c.number, ref));

    std::set<std::uint16_t> objectNumbers;
    const std::uint32_t no = r.count("object count", kMinObjectBytes);
    d.objects.reserve(no);
    for (std::uint32_t i = 0; i < no; ++i) {
        ObjectData o;
        objectFields(r, o);
        checkObject(o, d.objects.empty() ? nullptr : &d.objects.back(), creatorNumbers, objectNumbers);
        d.objects.push_back(std::move(o));
    }
    // Needs the complete set of numbers for the same reason. Unlike a creator, an object may not
    // refer to itself.
    for (const ObjectData& o : d.objects)
        for (std::uint16_t ref : {o.master, o.end1, o.end2})
            if (ref != 0 && (ref == o.number || !objectNumbers.count(ref)))
                throw FormatError(fmt::format("object {} refers to missing object {}", o.number, ref));
    // The stream must end exactly with the last object.
    if (r.pos != bytes.size())
        throw FormatError(fmt::format("{} bytes follow the drawing", bytes.size() - r.pos));
    return d;
}

} // namespace plat::draw
