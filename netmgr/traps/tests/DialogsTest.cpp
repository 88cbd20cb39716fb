// The trap colour dialog, the filter dialog's edits and lists, and the alias rule of the editor.
#include <netmgr/traps/TrapForms.h>
#include <netmgr/traps/TrapTexts.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using netmgr::TForm_Filter2;

namespace {

std::vector<std::string> Lines(QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

class TrapDialogs : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ensureApplication(); }
};

} // namespace

TEST_F(TrapDialogs, ColourDialogRefusesEqualColoursWithBothTexts)
{
    netmgr::traps::TrapViewSettings settings;
    settings.Colors[8] = plat::clBlue; // background of Cold Start
    settings.Colors[2] = plat::clBlue; // font of Warm Start
    int repaints = 0;
    netmgr::TTrapProperties_Form dialog(nullptr, settings, [&] { ++repaints; });
    plat::testing::ScriptedResponder r;
    r.answerColor(plat::clBlue).answerColor(plat::clBlue).answerColor(std::nullopt).answerColor(plat::clGreen);
    r.answerMessage(plat::mrOk).answerMessage(plat::mrOk);
    dialog.StaticText1Click(1); // Cold Start font = its background: refused
    settings.Colors[1] = plat::clBlue;
    settings.Colors[8] = plat::clRed;
    dialog.StaticText1Click(8); // background = its font: refused
    dialog.StaticText1Click(9); // cancelled
    dialog.StaticText1Click(9); // Warm Start background green: taken
    EXPECT_EQ((std::vector<std::string>{"Font Color and Background Color can't be the same!",
                                        "Font Color and BackGround Color can't be the same!"}),
              r.messageTexts());
    EXPECT_EQ(plat::clRed, settings.Colors[8]);
    EXPECT_EQ(plat::clGreen, settings.Colors[9]);
    EXPECT_EQ(1, repaints);
    // Another trap type's colours are allowed.
    r.answerColor(plat::clBlue);
    dialog.StaticText1Click(10);
    EXPECT_EQ(plat::clBlue, settings.Colors[10]);
    EXPECT_TRUE(r.unexpected().empty());
}

// Without trap.ini every type's colours are unset (0 and 0) and the list draws it in its own
// colours: the swatches show those, not black, and a colour chosen keeps the other one shown.
TEST_F(TrapDialogs, ColourDialogShowsWhatTheListDraws)
{
    netmgr::traps::TrapViewSettings settings;
    netmgr::TTrapProperties_Form dialog(nullptr, settings, {}, plat::clBlack, plat::clWhite);
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(dialog.StaticText[static_cast<std::size_t>(n)]->palette().color(QPalette::Window),
                  n <= 7 ? QColor(Qt::black) : QColor(Qt::white))
            << n;
    plat::testing::ScriptedResponder r;
    r.answerColor(plat::clYellow);
    dialog.StaticText1Click(9); // Warm Start's background
    EXPECT_EQ(plat::clYellow, settings.Colors[9]);
    EXPECT_EQ(plat::clBlack, settings.Colors[2]) << "its font stays the one shown";
    std::int32_t font = 0, brush = 0;
    ASSERT_TRUE(netmgr::traps::TrapRowColors(settings, 1, font, brush));
    EXPECT_EQ(plat::clBlack, font);
    EXPECT_EQ(plat::clYellow, brush);
    // Black, the font shown, is refused as Cold Start's background.
    r.answerColor(plat::clBlack).answerMessage(plat::mrOk);
    dialog.StaticText1Click(8);
    EXPECT_EQ((std::vector<std::string>{"Font Color and BackGround Color can't be the same!"}), r.messageTexts());
    EXPECT_TRUE(r.unexpected().empty());
}

TEST_F(TrapDialogs, FilterAddressPartsAndOidEdit)
{
    TForm_Filter2 dialog(nullptr);
    std::vector<std::string> ips = {"10.0.0.7"}, oids = {"1.3.6"};
    dialog.SetIPList(ips);
    dialog.SetOIDList(oids);
    plat::testing::ScriptedResponder r;
    struct Case {
        int part;
        const char* typed;
        const char* left;
        int beeps;
        const char* message;
    };
    const Case cases[] = {
        {0, "300", "223", 1, "Please input a value between in 1 and 223 !"},
        {1, "300", "255", 1, "Please input a value between in 0 and 255 !"},
        {1, "256", "255", 1, "Please input a value between in 0 and 255 !"},
        {0, "0", "", 0, nullptr},
        {0, "10.", "10", 0, nullptr},
        {1, "1a", "1", 1, nullptr},
        {1, "1234", "123", 1, nullptr},
        {0, "192", "192", 0, nullptr},
        {1, "255", "255", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int beeps = r.beeps();
        const std::size_t messages = r.messages().size();
        if (c.message)
            r.answerMessage(plat::mrOk, c.message);
        QLineEdit* edit = dialog.IpParts[static_cast<std::size_t>(c.part)];
        edit->clear();
        plat::testing::typeText(edit, c.typed);
        EXPECT_EQ(c.left, edit->text().toStdString());
        EXPECT_EQ(c.beeps, r.beeps() - beeps);
        EXPECT_EQ(c.message ? 1u : 0u, r.messages().size() - messages);
    }
    // Pasting ".1..3.a": the leading dot, the second dot and the letter go, one tone each.
    int beeps = r.beeps();
    plat::testing::typeText(dialog.Edit1, ".1..3.a");
    EXPECT_EQ("1.3.", dialog.Edit1->text().toStdString());
    EXPECT_EQ(3, r.beeps() - beeps);

    // Adding: an empty part is refused; an address twice is listed once, an OID twice twice.
    r.answerMessage(plat::mrOk, "IP Address is Invalid!");
    for (QLineEdit* e : dialog.IpParts)
        e->clear();
    dialog.BT_AddIPClick();
    for (int round = 0; round < 2; ++round) {
        const char* parts[] = {"10", "1", "1", "1"};
        for (int i = 0; i < 4; ++i)
            plat::testing::typeText(dialog.IpParts[static_cast<std::size_t>(i)], parts[i]);
        dialog.BT_AddIPClick();
    }
    EXPECT_EQ((std::vector<std::string>{"10.0.0.7", "10.1.1.1"}), Lines(dialog.ListBox2));
    EXPECT_EQ("10", dialog.IpParts[0]->text().toStdString()); // the edits keep the duplicate
    r.answerMessage(plat::mrOk, "OID is Invalid!");
    plat::testing::typeText(dialog.Edit1, "");
    dialog.BT_AddOIDClick();
    for (int round = 0; round < 2; ++round) {
        plat::testing::typeText(dialog.Edit1, "1.3.6.1.4.1.9");
        dialog.BT_AddOIDClick();
    }
    EXPECT_EQ((std::vector<std::string>{"1.3.6", "1.3.6.1.4.1.9", "1.3.6.1.4.1.9"}), Lines(dialog.ListBox1));
    EXPECT_TRUE(dialog.Edit1->text().isEmpty());

    // Removing every selected line; the button goes off again.
    EXPECT_FALSE(dialog.BT_RemoveOID->isEnabled());
    dialog.ListBox1->setCurrentRow(0);
    dialog.ListBox1->item(0)->setSelected(true);
    dialog.ListBox1->item(2)->setSelected(true);
    EXPECT_TRUE(dialog.BT_RemoveOID->isEnabled());
    dialog.BT_RemoveOID->click();
    EXPECT_EQ((std::vector<std::string>{"1.3.6.1.4.1.9"}), Lines(dialog.ListBox1));
    EXPECT_FALSE(dialog.BT_RemoveOID->isEnabled());

    // Nothing reaches the lists before OK; OK replaces both.
    EXPECT_EQ((std::vector<std::string>{"10.0.0.7"}), ips);
    dialog.BitBtn1Click();
    EXPECT_EQ((std::vector<std::string>{"10.0.0.7", "10.1.1.1"}), ips);
    EXPECT_EQ((std::vector<std::string>{"1.3.6.1.4.1.9"}), oids);
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
}

TEST_F(TrapDialogs, AliasesKeepToWhatTheFileCanHold)
{
    bool dropped = false;
    EXPECT_EQ("Port of unit", netmgr::CleanAlias("  Port   of\tunit ", &dropped));
    EXPECT_FALSE(dropped);
    EXPECT_EQ("ab", netmgr::CleanAlias("<a>{}=;:,.b", &dropped));
    EXPECT_TRUE(dropped);
    netmgr::TOKBottomDlg dialog(nullptr);
    EXPECT_EQ(30, dialog.alias->maxLength());
    plat::testing::ScriptedResponder r;
    plat::testing::typeText(dialog.alias, "a<b>c");
    EXPECT_EQ("abc", dialog.alias->text().toStdString());
    EXPECT_EQ(1, r.beeps());
}
