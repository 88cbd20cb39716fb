/*
 * Reads and writes single bits of a port map held as bytes, and builds the check-box groups whose
 * list order matches those bit positions. Each Create function returns its boxes in position
 * order, with hidden ones included, so an index into the list stays a bit position. The chassis
 * functions then work on such a list: AdaptGridToChassis asks VisiblePortsOfSlot how many boxes of
 * each slot to show and has CaptionGridSlots do the row captions. Captions are found again by
 * object name, so the names given at creation must stay as they are.
 */
#include "PortMap.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace modules {

bool PortMapBit(const std::vector<uint8_t>& map, int n)
{
    // The sign is tested first, because a negative n above -8 divides to byte 0 and would pass the
    // size test.
    if (n < 0 || size_t(n / 8) >= map.size())
        return false;
    // The highest bit of a byte comes first: n = 10 gives byte 1 and mask 0x80 >> 2 = 0x20.
    return (map[size_t(n / 8)] & (0x80 >> (n % 8))) != 0;
}

void SetPortMapBit(std::vector<uint8_t>& map, int n, bool on)
{
    if (n < 0)
        return;
    // This runs before `on` is looked at, so clearing a bit past the end also lengthens the map: n
    // = 26 on a 3-byte map makes it 4 bytes.
    if (size_t(n / 8) >= map.size())
        map.resize(size_t(n / 8) + 1, 0);
    const auto mask = uint8_t(0x80 >> (n % 8));
    if (on)
        map[size_t(n / 8)] |= mask;
    else
        map[size_t(n / 8)] &= uint8_t(~mask);
}

std::vector<int> PortMapPositions(const std::vector<uint8_t>& map)
{
    std::vector<int> out;
    for (int n = 0; n < int(map.size()) * 8; ++n)
        if (PortMapBit(map, n))
            out.push_back(n);
    return out;
}

void ShowPresentPorts(const std::vector<QCheckBox*>& boxes, const std::vector<uint8_t>& present)
{
    for (size_t n = 0; n < boxes.size() && n < present.size(); ++n)
        if (boxes[n])
            boxes[n]->setVisible(present[n] != 0);
}

namespace {

constexpr int kBoxWidth = 44;
constexpr int kBoxHeight = 20;

QCheckBox* makeBox(QWidget* parent, const QString& name, const QString& caption, int x, int y)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, kBoxWidth, kBoxHeight);
    return box;
}

} // namespace

std::vector<QCheckBox*> CreateSwitchPortBoxes(QWidget* parent, const std::string& prefix, int left, int top)
{
    std::vector<QCheckBox*> boxes;
    const QString pre = QString::fromStdString(prefix);
    struct Group {
        const char* title;
        int first, count;
    };
    // The groups continue one numbering, 1 to 22, 23 to 24 and 25 to 26, so box number n lands at
    // index n - 1.
    static const Group groups[] = {{"Base", 1, 22}, {"Slot1", 23, 2}, {"Slot2", 25, 2}};
    int y = top;
    for (const Group& g : groups) {
        constexpr int kPerRow = 11;
        // Rounds up to whole rows: 22 ports take (22 + 10) / 11 = 2 rows, and 2 ports take 12 / 11
        // = 1.
        const int rows = (g.count + kPerRow - 1) / kPerRow;
        auto* frame = new QGroupBox(g.title, parent);
        frame->setObjectName(pre + "Group" + g.title);
        frame->setGeometry(left, y, kPerRow * kBoxWidth + 12, rows * kBoxHeight + 26);
        for (int i = 0; i < g.count; ++i) {
            const int n = g.first + i;
            const QString caption = g.first == 1 ? QString("%1x").arg(n) : QString(i == 0 ? "Ix" : "IIx");
            // The frame is the box's parent, so these coordinates count from the frame's corner
            // and not from `left` and `top`.
            boxes.push_back(makeBox(frame, pre + QString::number(n), caption, 6 + (i % kPerRow) * kBoxWidth,
                                    20 + (i / kPerRow) * kBoxHeight));
        }
        y += frame->height() + 4;
    }
    return boxes;
}

std::vector<QCheckBox*> CreateChassisGrid(QWidget* parent, int left, int top)
{
    std::vector<QCheckBox*> grid;
    constexpr int kCaptionWidth = 48;
    constexpr int kCell = 26;
    for (int p = 1; p <= 16; ++p) {
        auto* label = new QLabel(QString::number(p), parent);
        label->setObjectName(QString("LB_Port%1").arg(p));
        label->setGeometry(left + kCaptionWidth + (p - 1) * kCell, top, kCell, kBoxHeight);
    }
    for (int k = 1; k <= 8; ++k) {
        const int y = top + k * kBoxHeight;
        auto* label = new QLabel(QString("Slot%1").arg(k), parent);
        label->setObjectName(QString("LB_Slot%1").arg(k));
        label->setGeometry(left, y, kCaptionWidth, kBoxHeight);
        for (int p = 1; p <= 16; ++p) {
            auto* box = makeBox(parent, QString("CK_S%1P%2").arg(k).arg(p), QString(),
                                left + kCaptionWidth + (p - 1) * kCell, y);
            // Cells are 26 pixels apart while makeBox gives 44, so without this neighbouring boxes
            // would overlap.
            box->resize(kCell, kBoxHeight);
            grid.push_back(box);
        }
    }
    return grid;
}

int VisiblePortsOfSlot(const ChassisSlots& chassis, int slot)
{
    if (slot < 1 || slot > 8 || !chassis.present[slot - 1])
        return 0;
    const int32_t count = chassis.portCount[slot - 1];
    // A count other than 12 or 2, zero included, shows all 16 boxes of an occupied slot.
    return count == 12 || count == 2 ? count : 16;
}

void AdaptGridToChassis(const std::vector<QCheckBox*>& grid, const ChassisSlots& chassis)
{
    for (int k = 1; k <= 8; ++k) {
        const int shown = VisiblePortsOfSlot(chassis, k);
        for (int p = 1; p <= 16; ++p) {
            // Slot 3, port 5 is index 16 * 2 + 4 = 36, the order in which CreateChassisGrid pushed
            // the boxes.
            const size_t n = size_t(16 * (k - 1) + p - 1);
            if (n < grid.size() && grid[n])
                grid[n]->setVisible(p <= shown);
        }
    }
    // The grid's parent is known only through its first box; with an empty grid the captions stay
    // as they are.
    if (!grid.empty() && grid.front())
        CaptionGridSlots(grid.front()->parentWidget(), chassis);
}

void CaptionGridSlots(QWidget* gridParent, const ChassisSlots& chassis)
{
    for (int k = 1; gridParent && k <= 8; ++k)
        if (auto* caption = gridParent->findChild<QLabel*>(QString("LB_Slot%1").arg(k), Qt::FindDirectChildrenOnly))
            caption->setVisible(chassis.present[k - 1] != 0);
}

std::vector<QCheckBox*> CreateBrantelPortBoxes(QWidget* parent, int left, int top, int slotPortsShown)
{
    std::vector<QCheckBox*> boxes;
    for (int n = 1; n <= 24; ++n)
        boxes.push_back(makeBox(parent, QString("CB_%1").arg(n), QString::number(n), left + ((n - 1) % 12) * kBoxWidth,
                                top + ((n - 1) / 12) * kBoxHeight));
    for (int s = 1; s <= 2; ++s) {
        auto* box = makeBox(parent, QString("CB_S1P%1").arg(s), QString("S1P%1").arg(s),
                            left + (s - 1) * (kBoxWidth + 10), top + 2 * kBoxHeight);
        box->resize(kBoxWidth + 10, kBoxHeight);
        // The hidden box is still added to the list, which keeps S1P1 at index 24 and S1P2 at 25
        // whatever is shown.
        box->setVisible(s <= slotPortsShown);
        boxes.push_back(box);
    }
    return boxes;
}

} // namespace modules
