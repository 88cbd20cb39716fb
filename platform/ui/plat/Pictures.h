#pragma once
// Pictures of the installation: node icons, tool-bar images and the like live as files in bin/Icons/
// (rendered there from an icon theme by the install step, or put there by the user). A file is read
// by its content, whatever its name's extension says. A picture that is missing or unreadable is
// stood in for by a letter picture, so a window never shows an empty button.
#include <QIcon>
#include <QImage>

#include <string>
#include <vector>

namespace plat {

// The installation's picture folder, rootDir()/bin/Icons/ (with the trailing separator).
std::string pictureDir();
// Reads a picture file by its content; a null image when the file is missing or unreadable.
QImage readPicture(const std::string& path);
// The stand-in picture: the text's first letter on a rounded square whose colour follows the text.
QImage letterPicture(const std::string& text, int size);
// The picture of an image list's entry: pictureDir() + "<list>-<NN>.png" (NN two digits), or the
// letter picture of `fallbackText` when that file is missing or unreadable.
QIcon listPicture(const std::string& list, int index, const std::string& fallbackText, int size = 20);

// Gives every window of the running program the program's icon: pictureDir() + "<program>.png",
// <program> being the program file's name, or its letter picture when that file is missing or
// unreadable. Call once after the QApplication exists.
void useProgramIcon();

// One line of a picture table: the file to write into the picture folder, its edge in pixels and the
// theme picture it is rendered from ("places/network-server": the PNG of that name in the theme's
// size folders "<N>x<N>/").
struct PictureRow {
    std::string file;
    int size = 0;
    std::string themePicture;
    int line = 0;
};
// Reads a picture table ("file | size | theme picture" per line; blank lines and "#" comments are
// skipped). Throws std::runtime_error "<path>: line N: ..." on a malformed line.
std::vector<PictureRow> readPictureTable(const std::string& path);
// Renders every row into `targetDir` from the theme folder `themeDir`: the theme's smallest size at
// least as large as the row's (else its largest), scaled smoothly to the row's edge and written as
// PNG. A file the last run wrote and nobody changed since is brought up to date; any other file of
// that name is the user's picture and stays as it is. Returns one text per problem (a theme picture
// that does not exist, a file that cannot be written); the other rows are still rendered.
std::vector<std::string> renderPictures(const std::vector<PictureRow>& rows, const std::string& themeDir,
                                        const std::string& targetDir);

} // namespace plat
