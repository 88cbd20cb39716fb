// The check that forms show their texts whole, on controls made too small and just large enough
// (measured in the forms' font, never shown, so no window is checked on its own).
#include <plat/Controls.h>
#include <plat/Fonts.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/TextFit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::function<QWidget*(QWidget* parent, const QString& text)> make;
};

TEST(TextFit, EveryKindOfControlIsMeasuredInItsFont)
{
    plat::testing::ensureApplication();
    const QString text = QStringLiteral("System Description");
    const std::vector<Case> cases = {
        {"label", [](QWidget* p, const QString& t) { return new QLabel(t, p); }},
        {"status panel",
         [](QWidget* p, const QString& t) {
             auto* s = new plat::StatusPanel(p);
             s->setText(t.toStdString());
             return s;
         }},
        {"panel",
         [](QWidget* p, const QString& t) {
             auto* s = new plat::Panel(p);
             s->setCaption(t.toStdString());
             return s;
         }},
        {"button", [](QWidget* p, const QString& t) { return new QPushButton("&" + t, p); }},
        {"check box", [](QWidget* p, const QString& t) { return new QCheckBox(t, p); }},
        {"radio button", [](QWidget* p, const QString& t) { return new QRadioButton(t, p); }},
        {"group box", [](QWidget* p, const QString& t) { return new QGroupBox(t, p); }},
        {"combo box",
         [](QWidget* p, const QString& t) {
             auto* c = new QComboBox(p);
             c->addItems({t, "x"});
             return c;
         }},
    };
    const int textWidth = QFontMetrics(plat::formFont()).horizontalAdvance(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setWindowTitle("Window");
        window.resize(400, 200);
        QWidget* w = c.make(&window, text);
        w->setObjectName("Control");
        // One pixel narrower than the text alone.
        w->setGeometry(10, 10, textWidth - 1, 40);
        std::vector<plat::testing::CutText> cuts = plat::testing::cutTexts(window);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].window, "Window");
        EXPECT_EQ(cuts[0].control, "Control");
        EXPECT_EQ(cuts[0].text, "System Description");
        EXPECT_GE(cuts[0].needed, textWidth);
        // Roomy: nothing cut.
        w->setGeometry(10, 10, textWidth + 60, 40);
        EXPECT_TRUE(plat::testing::cutTexts(window).empty());
        // Its parent ends before the text does.
        auto* box = new QWidget(&window);
        box->setGeometry(0, 0, textWidth / 2, 60);
        w->setParent(box);
        w->show();
        EXPECT_EQ(plat::testing::cutTexts(window).size(), 1u);
        // Hidden controls are not looked at.
        w->hide();
        EXPECT_TRUE(plat::testing::cutTexts(window).empty());
    }
}

TEST(TextFit, WrappedLabelsMustFitInHeight)
{
    plat::testing::ensureApplication();
    QWidget window;
    auto* label = new QLabel("Get:Timeout!.Request:Encryption Authentication Mode and more words", &window);
    label->setWordWrap(true);
    label->setGeometry(0, 0, 120, 14);
    EXPECT_EQ(plat::testing::cutTexts(window).size(), 1u);
    label->setGeometry(0, 0, 120, label->heightForWidth(120));
    EXPECT_TRUE(plat::testing::cutTexts(window).empty());
}

} // namespace
