/*
 * Supplies the program's pictures at run time and writes them to a folder beforehand. At run time
 * a picture is read from the picture folder, and a drawn letter stands in when it cannot be read.
 * For the writing, readPictureTable turns a text table into checked rows, and renderPictures finds
 * each one in a theme, scales it and saves it as PNG. A manifest of content hashes in the target
 * folder carries over from run to run which files were written here, so that pictures changed by
 * the user are kept.
 */
#include "plat/Pictures.h"

#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Text.h>

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

namespace plat {

namespace {

// The list of what the install step wrote: "<file> <sha256 of its content>" per line.
constexpr const char* kManifestName = ".installed";

// What a line and its fields are trimmed of.
constexpr std::string_view kBlanks = " \t\r";

std::string Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// A manifest that cannot be read gives an empty map, which makes renderPictures treat each picture
// already in the folder as the user's.
std::map<std::string, std::string> ReadManifest(const std::string& file)
{
    std::map<std::string, std::string> entries;
    std::string text;
    if (!readFile(file, text))
        return entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the last blank, because a file name may contain blanks while a hex hash
        // cannot: "my icon.png ab12" gives the key "my icon.png".
        const auto blank = line.rfind(' ');
        if (blank != std::string::npos && blank > 0)
            entries[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return entries;
}

// The theme's PNG for a picture at the wanted edge: the smallest size folder at least that large,
// else the largest there is.
std::string ThemeFile(const std::string& themeDir, const std::string& picture, int size)
{
    std::string best;
    int bestSize = 0;
    for (int n : {8, 16, 22, 24, 32, 48, 64, 96, 128, 256, 512}) {
        const std::string file = themeDir + "/" + std::to_string(n) + "x" + std::to_string(n) + "/" + picture + ".png";
        if (!fileExists(file))
            continue;
        // While the best so far is too small, any larger one replaces it. For size 20 with folders
        // 16, 24 and 32, 16 is taken first, 24 replaces it, and 32 is refused as 24 is already
        // large enough.
        const bool better = best.empty() || (bestSize < size ? n > bestSize : (n >= size && n < bestSize));
        if (better) {
            best = file;
            bestSize = n;
        }
    }
    return best;
}

} // namespace

std::string pictureDir()
{
    return binDir() + "/Icons/";
}

// Goes by the content rather than the extension, so a file with the wrong extension still loads.
// On failure the image is null, which callers must test.
QImage readPicture(const std::string& path)
{
    QImageReader reader(toQ(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    return image;
}

// Draws a rounded tile with the first character of the text. The hue, 0 to 359, comes from a hash
// of the whole text, so equal texts get the same colour within a run.
QImage letterPicture(const std::string& text, int size)
{
    const int hue = int(std::hash<std::string>{}(text) % 360);
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the corners outside the rounded tile are never
    // painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(hue, 140, 220));
    p.setPen(QColor::fromHsv(hue, 200, 120));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont f = p.font();
    // Two thirds of the edge, so 21 for a size of 32. The lower bound is there because Qt refuses
    // a pixel size of zero.
    f.setPixelSize(std::max(1, size * 2 / 3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, toQ(text.substr(0, 1)));
    return image;
}

// The index is padded to two digits, so index 3 of list "tools" reads "tools-03.png". The size
// applies only to the drawn letter; a picture from a file keeps its own.
QIcon listPicture(const std::string& list, int index, const std::string& fallbackText, int size)
{
    QImage image = readPicture(fmt::format("{}{}-{:02}.png", pictureDir(), list, index));
    if (image.isNull())
        image = letterPicture(fallbackText.empty() ? list : fallbackText, size);
    return QIcon(QPixmap::fromImage(image));
}

void useProgramIcon()
{
    std::string program = programPath();
    if (const auto slash = program.find_last_of('/'); slash != std::string::npos)
        program.erase(0, slash + 1);
    if (program.empty())
        return;
    QImage image = readPicture(pictureDir() + program + ".png");
    if (image.isNull())
        image = letterPicture(program, 32);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

// Reads rows such as "open.png | 24 | actions/document-open". Blank lines and those starting with
// # are skipped but still counted, so the line number in an error matches the file. The first bad
// row throws, and no partial table is returned.
std::vector<PictureRow> readPictureTable(const std::string& path)
{
    std::string text;
    std::string error;
    if (!readFile(path, text, &error))
        throw std::runtime_error(error);
    std::vector<PictureRow> rows;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed(plat::trimmed(line, kBlanks));
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(fmt::format("{}: line {}: {}", path, number, why));
        };
        std::vector<std::string> fields;
        std::istringstream parts(trimmed);
        std::string field;
        while (std::getline(parts, field, '|'))
            fields.emplace_back(plat::trimmed(field, kBlanks));
        if (fields.size() != 3)
            fail("expected \"file | size | theme picture\"");
        PictureRow row{fields[0], 0, fields[2], number};
        // Keeps the picture directly in the target folder. Refusing a leading dot also keeps a row
        // from overwriting the manifest, whose name starts with one.
        if (row.file.empty() || row.file.find('/') != std::string::npos || row.file[0] == '.')
            fail("the file must be a plain file name");
        // The end must be checked along with the error code: from_chars stops at the first
        // non-digit, so "24px" would otherwise pass as 24.
        const auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), row.size);
        if (ec != std::errc() || end != fields[1].data() + fields[1].size() || row.size < 8 || row.size > 256)
            fail("the size must be a number of pixels from 8 to 256");
        // The path is joined to the theme's size folder as it stands, so an absolute path or one
        // with ".." is refused. It has no extension, since ThemeFile adds ".png".
        if (row.themePicture.empty() || row.themePicture.find("..") != std::string::npos || row.themePicture[0] == '/')
            fail("the theme picture must be a path inside the theme");
        rows.push_back(std::move(row));
    }
    return rows;
}

// A row that fails is reported and the others still go ahead; an empty result means no problems.
// Only a target folder that cannot be created ends the work at once.
std::vector<std::string> renderPictures(const std::vector<PictureRow>& rows, const std::string& themeDir,
                                        const std::string& targetDir)
{
    std::vector<std::string> problems;
    if (!makeDirs(targetDir))
        return {targetDir + ": the folder cannot be created"};
    const std::string manifestFile = targetDir + "/" + kManifestName;
    std::map<std::string, std::string> manifest = ReadManifest(manifestFile);
    for (const PictureRow& row : rows) {
        const std::string source = ThemeFile(themeDir, row.themePicture, row.size);
        if (source.empty()) {
            problems.push_back(fmt::format("{}: the theme has no picture \"{}\"", row.file, row.themePicture));
            continue;
        }
        QImage image = readPicture(source);
        if (image.isNull()) {
            problems.push_back(fmt::format("{}: {} cannot be read", row.file, source));
            continue;
        }
        // The aspect ratio is kept, so a picture that is not square fills the edge in one
        // direction only: 48 by 32 at size 24 becomes 24 by 16.
        if (image.width() != row.size || image.height() != row.size)
            image = image.scaled(row.size, row.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Encoded in memory first, so that the bytes written and the bytes hashed for the manifest
        // are the same.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const std::string target = targetDir + "/" + row.file;
        std::string existing;
        if (readFile(target, existing)) {
            auto mine = manifest.find(row.file);
            // An existing file is replaced only when its content still has the hash recorded at
            // the last write. One that is unlisted or has been edited since stays, and this is not
            // reported as a problem.
            const bool untouched = mine != manifest.end() && mine->second == Hash(QByteArray::fromStdString(existing));
            if (!untouched)
                continue; // the user's own picture
        }
        std::string error;
        if (!writeFileAtomic(target, std::string_view(png.constData(), size_t(png.size())), &error)) {
            problems.push_back(fmt::format("{}: {}", target, error));
            continue;
        }
        // Recorded only after the write succeeded. Rows that failed or were skipped keep their
        // earlier entry, if they had one.
        manifest[row.file] = Hash(png);
    }
    std::string text;
    // Entries whose rows have left the table are written back too, as the map began with the old
    // manifest.
    for (const auto& [file, hash] : manifest)
        text += file + " " + hash + "\n";
    std::string error;
    if (!writeFileAtomic(manifestFile, text, &error))
        problems.push_back(fmt::format("{}: {}", manifestFile, error));
    return problems;
}

} // namespace plat
