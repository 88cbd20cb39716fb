// Renders the installation's pictures from an icon theme:
//   orvpictures TABLE THEME_DIR TARGET_DIR
// TABLE lists "file | size | theme picture" per line. Pictures the user put into TARGET_DIR stay.
// Exit status 0 when every picture was rendered, 1 when some could not be (the programs then show
// their letter pictures for them), 2 on a bad command line or table.
#include <plat/Pictures.h>

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: orvpictures TABLE THEME_DIR TARGET_DIR\n");
        return 2;
    }
    // Scaling and the PNG writer need no window system.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<plat::PictureRow> rows;
    try {
        rows = plat::readPictureTable(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvpictures: %s\n", e.what());
        return 2;
    }
    const auto problems = plat::renderPictures(rows, argv[2], argv[3]);
    for (const auto& p : problems)
        std::fprintf(stderr, "orvpictures: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}
