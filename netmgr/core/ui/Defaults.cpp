/*
 * Fills the resource folder with a colour file and an empty menu file, and the bitmap folder with
 * generated icon pictures. The two folders are handled independently: one that is empty or cannot
 * be made does not stop the other. Existence is tested file by file, so a partly filled folder
 * gets just its gaps closed.
 */
#include "Defaults.h"

#include "NodeIcons.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <plat/Paths.h>
#include <plat/QtText.h>

namespace netmgr {

namespace {

// The folder must not be empty, because back() is undefined on an empty string;
// WriteMissingDefaults checks that first. Both "conf" and "conf/" with "a.ini" give "conf/a.ini".
std::string InFolder(const std::string& folder, const std::string& file)
{
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + file;
    return folder + "/" + file;
}

// Drawing text needs a running Qt GUI application. At size 32 the box is 30 pixels wide inside a
// one-pixel margin, and the letter is 21 pixels high.
QImage IconPicture(const std::string& name, int size, int hue)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(hue, 140, 220));
    p.setPen(QColor::fromHsv(hue, 200, 120));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont f = p.font();
    f.setPixelSize(size * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, plat::toQ(name.substr(0, 1)));
    return image;
}

} // namespace

void WriteMissingDefaults(const std::string& resourcePath, const std::string& bitmapsPath,
                          const std::vector<std::string>& companyNames)
{
    if (!resourcePath.empty() && plat::makeDirs(resourcePath)) {
        const std::string colors = InFolder(resourcePath, "ViewColor.ini");
        // The tree, the messages and the traps in the window colour (a system colour).
        if (!plat::fileExists(colors))
            plat::writeFileAtomic(colors, "-2147483643\n-2147483643\n-2147483643\n");
        const std::string menu = InFolder(resourcePath, "NewMenu.ini");
        if (!plat::fileExists(menu))
            plat::writeFileAtomic(menu, "");
    }
    if (!bitmapsPath.empty() && plat::makeDirs(bitmapsPath)) {
        std::vector<std::string> stems;
        for (const auto& icon : BuiltInIcons)
            stems.emplace_back(icon.FileStem);
        stems.emplace_back("SnmpGeneralDevice");
        // A name with a slash would point into another folder once joined to the path, so it gets
        // no picture.
        for (const auto& name : companyNames)
            if (!name.empty() && name.find('/') == std::string::npos)
                stems.push_back(name);
        int hue = 0;
        for (const auto& stem : stems) {
            // The hue moves on even when both files exist, so a colour depends on the place in the
            // list and not on what is missing. It runs 47, 94 and so on to 329, then wraps to 16.
            hue = (hue + 47) % 360;
            const std::string ico = InFolder(bitmapsPath, stem + ".ico");
            const std::string bmp = InFolder(bitmapsPath, stem + ".bmp");
            if (!plat::fileExists(ico))
                IconPicture(stem, 32, hue).save(plat::toQ(ico), "ICO");
            if (!plat::fileExists(bmp))
                IconPicture(stem, 32, hue).convertToFormat(QImage::Format_RGB32).save(plat::toQ(bmp), "BMP");
        }
    }
}

} // namespace netmgr
