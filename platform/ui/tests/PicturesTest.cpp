// The install step's picture renderer and the picture table it reads.
#include <plat/Form.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A theme with one picture in two sizes, each filled with its own colour.
struct Theme {
    orvtest::TempDir dir;
    Theme()
    {
        for (auto [size, color] : {std::pair{24, Qt::green}, std::pair{48, Qt::blue}}) {
            const std::string folder = dir.file(std::to_string(size) + "x" + std::to_string(size) + "/legacy");
            plat::makeDirs(folder);
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(color);
            image.save(QString::fromStdString(folder + "/go-up.png"), "PNG");
        }
    }
};

QColor CenterOf(const std::string& file)
{
    const QImage image = plat::readPicture(file);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(Pictures, RenderedFromTheNearestSizeAndUserPicturesKept)
{
    plat::testing::ensureApplication();
    Theme theme;
    orvtest::TempDir target;
    const std::vector<plat::PictureRow> rows = {
        {"Up.ico", 20, "legacy/go-up", 1},   // from the 24-pixel picture, scaled down
        {"Big.png", 40, "legacy/go-up", 2},  // from the 48-pixel one
        {"Huge.png", 64, "legacy/go-up", 3}, // larger than any: the largest, scaled up
        {"Gone.png", 20, "legacy/no-such", 4},
    };
    auto problems = plat::renderPictures(rows, theme.dir.path(), target.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Gone.png: the theme has no picture \"legacy/no-such\""), std::string::npos);
    // The file is read by its content, not its name.
    EXPECT_EQ(plat::readPicture(target.file("Up.ico")).size(), QSize(20, 20));
    EXPECT_EQ(CenterOf(target.file("Up.ico")), QColor(Qt::green));
    EXPECT_EQ(CenterOf(target.file("Big.png")), QColor(Qt::blue));
    EXPECT_EQ(plat::readPicture(target.file("Huge.png")).size(), QSize(64, 64));

    // The user replaces one picture; the theme changes; a new run updates only what it wrote.
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.save(QString::fromStdString(target.file("Up.ico")), "PNG");
    QImage yellow(48, 48, QImage::Format_ARGB32);
    yellow.fill(Qt::yellow);
    yellow.save(QString::fromStdString(theme.dir.file("48x48/legacy/go-up.png")), "PNG");
    plat::renderPictures(rows, theme.dir.path(), target.path());
    EXPECT_EQ(CenterOf(target.file("Up.ico")), QColor(Qt::red));
    EXPECT_EQ(CenterOf(target.file("Big.png")), QColor(Qt::yellow));
}

TEST(Pictures, TableLinesAreCheckedWithTheirNumbers)
{
    orvtest::TempDir dir;
    dir.write("ok.txt", "# comment\n\nRoot.ico | 32 | places/network-workgroup\r\n");
    auto rows = plat::readPictureTable(dir.file("ok.txt"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].file, "Root.ico");
    EXPECT_EQ(rows[0].size, 32);
    EXPECT_EQ(rows[0].themePicture, "places/network-workgroup");
    EXPECT_EQ(rows[0].line, 3);

    const struct {
        const char* line;
        const char* message;
    } bad[] = {
        {"Root.ico | 32", "expected \"file | size | theme picture\""},
        {"../Root.ico | 32 | places/x", "the file must be a plain file name"},
        {".installed | 32 | places/x", "the file must be a plain file name"},
        {"Root.ico | 3x | places/x", "the size must be a number of pixels from 8 to 256"},
        {"Root.ico | 4 | places/x", "the size must be a number of pixels from 8 to 256"},
        {"Root.ico | 32 | ../../etc/x", "the theme picture must be a path inside the theme"},
        {"Root.ico | 32 | /etc/x", "the theme picture must be a path inside the theme"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        dir.write("bad.txt", std::string("# first\n") + b.line + "\n");
        try {
            plat::readPictureTable(dir.file("bad.txt"));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), dir.file("bad.txt") + ": line 2: " + b.message);
        }
    }
    EXPECT_THROW(plat::readPictureTable(dir.file("missing.txt")), std::runtime_error);
}

// Every window of a program carries the program's icon: its picture in the picture folder, or its
// letter picture when there is none; never the toolkit's.
TEST(Pictures, EveryWindowCarriesTheProgramsIcon)
{
    orvtest::TempDir root;
    const char* old = std::getenv("ORV_ROOT");
    const std::string saved = old ? old : "";
    setenv("ORV_ROOT", root.path().c_str(), 1);
    std::string program = plat::programPath();
    program.erase(0, program.find_last_of('/') + 1);
    plat::makeDirs(plat::pictureDir());
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(plat::pictureDir() + program + ".png"), "PNG"));
    plat::useProgramIcon();
    plat::Form form;
    EXPECT_EQ(QColor(Qt::red), form.windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16));
    // Without the file: the letter picture.
    std::remove((plat::pictureDir() + program + ".png").c_str());
    plat::useProgramIcon();
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    EXPECT_NE(QColor(Qt::red), form.windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16));
    if (old)
        setenv("ORV_ROOT", saved.c_str(), 1);
    else
        unsetenv("ORV_ROOT");
    QGuiApplication::setWindowIcon(QIcon());
}
