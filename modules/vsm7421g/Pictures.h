#pragma once
// The pictures of the front panel, drawn in code at the sizes of the form design: the chassis
// (629 x 113) and the port glyphs (20 x 20; the Fiber-SC glyph 40 x 20 for its double button).
#include <QPixmap>

namespace vsm7421g {

enum class PortGlyph { Utp, Aui, Mtrj, FiberSc, Bnc };

QPixmap ChassisPicture();
QPixmap PortGlyphPicture(PortGlyph glyph);

} // namespace vsm7421g
