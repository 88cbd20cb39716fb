#pragma once
// The pictures of the VSM-7422's panels, drawn in code at the sizes of the form design: the front
// panel (682 x 128), the slot modules (their own sizes) and the port buttons (odd ports on the
// upper row, even ports on the lower one).
#include <QPixmap>

namespace vsm7422 {

QPixmap FrontPanelPicture();
// A slot module's face: `ports` sockets of the module's kind (fibre or copper) and its title.
QPixmap SlotModulePicture(int width, int height, const char* title, bool copper);
QPixmap PortButtonPicture(bool odd, int width, int height);

} // namespace vsm7422
