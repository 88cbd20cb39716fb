/*
 * Moves the values of a request's variable list to and from the screen. A result goes into a new
 * row of the list view if one is attached, otherwise into the bound controls; selecting a row
 * copies its cells back into the list and from there into the controls. Before a request is sent
 * on, CollectValues gathers the values the other way, the selected row first and the controls over
 * it. A binding may stand for a whole item or for a slice of its bytes, so values pass through an
 * encoded byte form in both directions. All of these paths share request.varList.
 */
#include "CvSNMPRequest2Edits.h"

#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <fmt/format.h>

#include <algorithm>

namespace cvsnmp {

namespace {

// Indexed by Report: entry 1 for a requestKind of 1, entry 0 for every other kind.
const char* const kTemplates[] = {
    "Get: [ERROR] Request:[VARLIST]. Receive at [TIME].",
    "Set: [ERROR] Request:[VARLIST]. Receive at [TIME].",
};

// The text of a null value; showInEdits leaves the edits untouched when it meets it.
constexpr const char* kNull = "(NULL)";

bool isBooleanSyntax(int s)
{
    return s == CV_SNMP_BOOLEAN || s == CV_SNMP_P_BOOL8 || s == CV_SNMP_P_BOOL16;
}

// Direct children only, so buttons of a nested group don't count. The position in the result is
// matched against the option index, so the buttons have to be created in the order of the options.
std::vector<QRadioButton*> radioButtons(QGroupBox* group)
{
    auto found = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::vector<QRadioButton*>(found.begin(), found.end());
}

std::string twoHex(unsigned char b)
{
    return fmt::format("{:02X}", b);
}

// A control that is null or no line edit gives a null entry, which keeps the positions in step
// with the binding. Callers must look for nulls before they use the result.
std::vector<QLineEdit*> edits(const CvControlBinding& b)
{
    std::vector<QLineEdit*> out;
    for (QWidget* w : b.controls)
        out.push_back(qobject_cast<QLineEdit*>(w));
    return out;
}

// Raises -521 if there are fewer than n edits; more than n is fine.
void needEdits(const std::vector<QLineEdit*>& e, std::size_t n)
{
    if (e.size() < n)
        CvSNMPRaise(-521);
}

void setEdit(QLineEdit* e, const std::string& text)
{
    e->setText(plat::toQ(text));
}
std::string editText(QLineEdit* e)
{
    return plat::fromQ(e->text());
}
long editNumber(QLineEdit* e)
{
    // atol stops at the first character that is no digit, so "12x" counts as 12 and an empty edit
    // as 0.
    return std::atol(editText(e).c_str());
}

// A value shown over several edits, one piece per edit.
void showInEdits(const std::vector<QLineEdit*>& e, int syntax, const std::string& text)
{
    if (text == kNull)
        return;
    switch (syntax) {
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
    case CV_SNMP_MACADDRESS: {
        std::string bytes = EncodePartialData(text, syntax);
        // A MAC address needs six edits whatever its length; the other kinds need one for each
        // byte. The loop below stops at the shorter of the two, and edits beyond the last byte
        // keep their text.
        needEdits(e, syntax == CV_SNMP_MACADDRESS ? 6 : bytes.size());
        for (std::size_t i = 0; i < bytes.size() && i < e.size(); ++i)
            setEdit(e[i], twoHex(static_cast<unsigned char>(bytes[i])));
        return;
    }
    case CV_SNMP_OBJECT_ID: {
        std::vector<std::string> ids;
        std::size_t from = 0;
        // The test is <= so that a trailing dot still yields its empty last piece: "1.3." gives
        // "1", "3" and "".
        while (from <= text.size()) {
            std::size_t dot = text.find('.', from);
            ids.push_back(text.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
            if (dot == std::string::npos)
                break;
            from = dot + 1;
        }
        needEdits(e, ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            setEdit(e[i], ids[i]);
        return;
    }
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        needEdits(e, 4);
        std::string bytes = EncodePartialData(text, syntax);
        // Edits for which the value has no byte are blanked.
        for (std::size_t i = 0; i < 4; ++i)
            setEdit(e[i], i < bytes.size() ? std::to_string(static_cast<unsigned char>(bytes[i])) : "");
        return;
    }
    case CV_SNMP_TIMETICKS: {
        needEdits(e, 5);
        std::uint32_t t = snmppp::TimeTicks(std::string_view(text)).value();
        // Days, hours, minutes, seconds and hundredths, from a count of hundredths. 9012345 gives
        // 1, 1, 2, 3 and 45.
        std::uint32_t parts[5] = {t / 8640000, t % 8640000 / 360000, t % 360000 / 6000, t % 6000 / 100, t % 100};
        for (int i = 0; i < 5; ++i)
            setEdit(e[std::size_t(i)], std::to_string(parts[i]));
        return;
    }
    case CV_SNMP_DATETIME: {
        needEdits(e, 7);
        // Year, month, day, hour, minute, second and millisecond, the order in which textFromEdits
        // reads them back.
        int v[7] = {};
        plat::DecodeDateTime(plat::StrToDateTime(text), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        for (int i = 0; i < 7; ++i)
            setEdit(e[std::size_t(i)], std::to_string(v[i]));
        return;
    }
    default: setEdit(e[0], text);
    }
}

// The value built from several edits.
std::string textFromEdits(const std::vector<QLineEdit*>& e, int syntax)
{
    switch (syntax) {
    // A MAC address takes exactly the first six edits; the kinds it falls through to take all
    // there are.
    case CV_SNMP_MACADDRESS: needEdits(e, 6); [[fallthrough]];
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE: {
        std::string hex;
        std::size_t n = syntax == CV_SNMP_MACADDRESS ? 6 : e.size();
        for (std::size_t i = 0; i < n; ++i) {
            std::string t = editText(e[i]);
            // Pads each byte to two digits, so that a short entry doesn't shift the ones after it:
            // "" becomes "00" and "A" becomes "0A".
            hex += t.empty() ? "00" : t.size() == 1 ? "0" + t : t;
        }
        return hex;
    }
    case CV_SNMP_OBJECT_ID:
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        std::size_t n = e.size();
        // An object identifier has as many parts as there are edits, while the address kinds read
        // just the first four. An edit left empty counts as 0.
        if (syntax != CV_SNMP_OBJECT_ID) {
            needEdits(e, 4);
            n = 4;
        }
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                out += '.';
            out += std::to_string(editNumber(e[i]));
        }
        return out;
    }
    case CV_SNMP_TIMETICKS: {
        needEdits(e, 5);
        // The reverse of the split in showInEdits. The parts aren't held to their usual ranges, so
        // 90 in the seconds edit adds 9000 hundredths, which is a minute and a half.
        std::uint64_t t = std::uint64_t(editNumber(e[0])) * 8640000 + std::uint64_t(editNumber(e[1])) * 360000 +
                          std::uint64_t(editNumber(e[2])) * 6000 + std::uint64_t(editNumber(e[3])) * 100 +
                          std::uint64_t(editNumber(e[4]));
        return snmppp::TimeTicks(std::uint32_t(t)).get_printable();
    }
    case CV_SNMP_DATETIME: {
        needEdits(e, 7);
        double d = 0;
        // An impossible date or time, reported by the encoders as an exception, is turned into the
        // library's own error -517.
        try {
            d = plat::EncodeDate(int(editNumber(e[0])), int(editNumber(e[1])), int(editNumber(e[2]))) +
                plat::EncodeTime(int(editNumber(e[3])), int(editNumber(e[4])), int(editNumber(e[5])),
                                 int(editNumber(e[6])));
        } catch (const std::exception&) {
            CvSNMPRaise(-517);
        }
        return plat::FormatDateTime("yyyy/mm/dd hh:nn:ss am/pm", d);
    }
    default: return editText(e[0]);
    }
}

std::string programName()
{
    return plat::fromQ(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

} // namespace

// The text may be an option's label or its value, and the label wins. If neither matches, the
// negative index leaves the combo box with no selection.
void SelectOptionInComboBox(const CvOptionList& list, QComboBox* combo, const std::string& text)
{
    int i = FindOptionByLabel(list, text);
    if (i < 0)
        i = FindOptionByValue(list, text);
    combo->setCurrentIndex(i);
}

void SelectOptionInRadioGroup(const CvOptionList& list, QGroupBox* group, const std::string& text)
{
    int i = FindOptionByLabel(list, text);
    if (i < 0)
        i = FindOptionByValue(list, text);
    auto buttons = radioButtons(group);
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        // An auto-exclusive button that is checked can't simply be unchecked, so the rule is
        // lifted while the state is set. This also lets the whole group end up clear when no
        // option matches.
        buttons[k]->setAutoExclusive(false);
        buttons[k]->setChecked(int(k) == i);
        buttons[k]->setAutoExclusive(true);
    }
}

// Wraps the overload that returns its message: a failed conversion is shown to the user in a
// message box, and the caller just gets false.
bool ConvertSetValue(std::string& holder, const std::string& value, int syntax)
{
    std::string message;
    if (ConvertSetValue(holder, value, syntax, message))
        return true;
    plat::messageBox(message);
    return false;
}

// ---- reports ----

void CvSNMPRequest2Controls::Report(const std::string& text)
{
    if (!report_)
        return;
    std::string line = kTemplates[requestKind == 1 ? 1 : 0];
    std::size_t e = line.find("[ERROR]");
    std::size_t v = line.find("[VARLIST]");
    const std::string& name = request.varList.name;
    // Without a list name the part from behind [ERROR] to the end of [VARLIST] is cut. The count
    // is (v + 9) - (e + 7), the two tags being 9 and 7 characters long, which leaves "Get:
    // [ERROR]. Receive at [TIME]." Both positions belong to the untouched template, so this has to
    // come before any tag is replaced.
    if (name.empty() && e != std::string::npos && e > 0 && v != std::string::npos && v >= e)
        line.erase(e + 7, v - e + 2);
    else
        line = ReplaceAll(line, "[VARLIST]", name);
    line = ReplaceAll(line, "[ERROR]", text);
    line = ReplaceAll(line, "[TIME]", plat::FormatDateTime("hh:nn:ss ampm", plat::Now()));
    // A memo collects the lines, while a status bar or panel shows just the latest one.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(report_))
        memo->appendPlainText(plat::toQ(line));
    else if (auto* bar = qobject_cast<plat::StatusBar*>(report_))
        bar->setSimpleText(line);
    else if (auto* panel = qobject_cast<plat::StatusPanel*>(report_))
        panel->setText(line);
}

void CvSNMPRequest2Controls::ReportStatus(const CvSNMPError& error)
{
    // With no report target the bare message goes into a message box, without template or time.
    if (report_)
        Report(error.message);
    else
        plat::messageBox(error.message, programName(), plat::MsgIcon::None, plat::MsgButtons::Ok);
}

void CvSNMPRequest2Controls::ReportError(const CvSNMPError& error)
{
    ReportStatus(error);
}

// ---- list view and bound controls ----

CvSNMPRequest2Edits::CvSNMPRequest2Edits(QWidget* owner)
    : CvSNMPRequest2Controls(owner), constraint_(std::make_unique<CvEditConstraint>(owner, true))
{}

// The handler installed by attachListView captures this object, so the view gets its former
// handler back before the object is gone.
CvSNMPRequest2Edits::~CvSNMPRequest2Edits()
{
    if (listView_)
        listView_->OnSelectItem = chained_;
}

void CvSNMPRequest2Edits::attachListView(plat::ListView* view)
{
    listView_ = view;
    if (!view)
        return;
    // The handler found on the view is kept, so that RowSelected can still call it.
    chained_ = view->OnSelectItem;
    view->OnSelectItem = [this](QObject* sender, plat::ListItem* item, bool selected) {
        RowSelected(sender, item, selected);
    };
}

void CvSNMPRequest2Edits::PrepareView()
{
    if (!listView_)
        return;
    BuildColumns();
    listView_->items().clear();
}

void CvSNMPRequest2Edits::ShowResult()
{
    if (listView_)
        AddListRow();
    else
        ShowInControls();
}

// Old values are cleared first, so nothing from an earlier answer is sent along. The controls come
// last and so win over the selected row; an item that neither supplies stays empty.
void CvSNMPRequest2Edits::CollectValues()
{
    CvSNMPVarList& list = request.varList;
    for (int k = 0; k < list.Count(); ++k)
        list.Item(k).value.clear();
    if (listView_)
        ReadSelectedRow();
    CollectFromControls();
}

// For an MVT_FMV list shown in a list view, the controls stay disabled until RowSelected enables
// them, since before that there is no row for them to show.
void CvSNMPRequest2Edits::PrepareRow()
{
    rowState_ = false;
    if (listView_ && request.varList.itemType == MVT_FMV)
        enableControls(false);
}

void CvSNMPRequest2Edits::RowSelected(QObject* sender, plat::ListItem* item, bool selected)
{
    // The former handler runs first, and for deselection too; the work below is for a newly
    // selected row only.
    if (chained_)
        chained_(sender, item, selected);
    if (!selected)
        return;
    enableControls(true);
    // The row has to be read into the variable list before the controls are filled, because
    // ShowInControls takes its values from there.
    ReadSelectedRow();
    ShowInControls();
    rowState_ = false;
}

void CvSNMPRequest2Edits::enableControls(bool on)
{
    for (const auto& b : bindings_)
        for (QWidget* w : b.controls)
            if (w)
                w->setEnabled(on);
}

namespace {

// The items in cell order: the hidden ones first, then the shown ones.
std::vector<int> cellOrder(const CvSNMPVarList& list)
{
    // With items 0 shown, 1 hidden and 2 shown the order is 1, 0, 2. BuildColumns, AddListRow and
    // ReadSelectedRow all depend on this order; change one and the cells land under the wrong
    // labels. An item that is neither hidden nor shown gets no cell.
    std::vector<int> order;
    for (int k = 0; k < list.Count(); ++k)
        if (list.IsHidden(k))
            order.push_back(k);
    for (int k = 0; k < list.Count(); ++k)
        if (list.IsShown(k))
            order.push_back(k);
    return order;
}

} // namespace

void CvSNMPRequest2Edits::BuildColumns()
{
    const CvSNMPVarList& list = request.varList;
    // A view that already has enough columns keeps them, along with their widths.
    if (!listView_ || listView_->columnCount() >= list.ShownCount() + list.HiddenCount())
        return;
    listView_->clearColumns();
    QFontMetrics metrics(listView_->font());
    // Hidden items get a column of width 0: their values travel with the row unseen, and
    // ReadSelectedRow can fetch them again.
    for (int k = 0; k < list.Count(); ++k)
        if (list.IsHidden(k))
            listView_->addColumn(list.Item(k).label, 0);
    // The two extra letters widen the column a little beyond its label.
    for (int k = 0; k < list.Count(); ++k)
        if (list.IsShown(k))
            listView_->addColumn(list.Item(k).label, metrics.horizontalAdvance(plat::toQ(list.Item(k).label + "LR")));
}

void CvSNMPRequest2Edits::AddListRow()
{
    if (!listView_)
        return;
    const CvSNMPVarList& list = request.varList;
    auto order = cellOrder(list);
    if (order.empty())
        return;
    plat::ListItem* row = listView_->items().add();
    // The first cell is the row's caption and the others are its subitems, so cell i is subitem i
    // - 1. ReadSelectedRow undoes the same shift.
    row->setCaption(list.Item(order[0]).value);
    std::vector<std::string> cells;
    for (std::size_t i = 1; i < order.size(); ++i)
        cells.push_back(list.Item(order[i]).value);
    row->setSubItems(std::move(cells));
}

void CvSNMPRequest2Edits::ReadSelectedRow()
{
    plat::ListItem* row = listView_ ? listView_->selected() : nullptr;
    // With no row selected the values in the list stay as they are.
    if (!row)
        return;
    CvSNMPVarList& list = request.varList;
    auto order = cellOrder(list);
    for (std::size_t i = 0; i < order.size(); ++i)
        list.Item(order[i]).value = i == 0 ? row->caption() : row->subItem(int(i) - 1);
}

void CvSNMPRequest2Edits::ShowInControls()
{
    CvSNMPVarList& list = request.varList;
    for (const CvControlBinding& b : bindings_) {
        if (b.controls.empty() || !b.controls[0])
            continue;
        const CvSNMPVarItem& item = list.Item(b.item);
        // The item may hold an option's label, which has to become its value before it can be
        // encoded.
        std::string value = OptionLabelToValue(item.options, item.value);
        std::string bytes = EncodePartialData(value, item.syntax);
        const CvOptionList* options = b.options;
        std::string text;
        // A binding for a slice cuts its bytes out of the encoded value and decodes them with its
        // own syntax. The item's option labels describe the whole value, so only a binding of the
        // whole falls back on them.
        if (b.offset != 0 || b.partSyntax != item.syntax) {
            bytes = ExtractPartialData(bytes, b.offset, b.partSyntax);
            text = DecodePartialData(bytes, b.partSyntax);
        } else {
            text = value;
            if (!options)
                options = item.options;
        }
        text = OptionValueToLabel(options, text);

        QWidget* first = b.controls[0];
        // The kind of the first control decides how the entire binding is shown.
        if (auto* label = qobject_cast<QLabel*>(first)) {
            label->setText(plat::toQ(text));
        } else if (qobject_cast<QCheckBox*>(first)) {
            if (!b.bits.empty()) {
                for (std::size_t i = 0; i < b.controls.size() && i < b.bits.size(); ++i) {
                    int bit = b.bits[i];
                    if (bit < 0 || std::size_t(bit / 8) >= bytes.size())
                        CvSNMPRaise(-518);
                    // Bit 0 is the highest bit of the first byte. Bit 10 is in byte 1 under the
                    // mask 0x80 >> 2, which is 0x20. A bit beyond the end of the bytes raises -518
                    // above.
                    bool on = static_cast<unsigned char>(bytes[std::size_t(bit / 8)]) & (0x80 >> (bit % 8));
                    if (auto* box = qobject_cast<QCheckBox*>(b.controls[i]))
                        box->setChecked(on);
                }
            } else if (options) {
                int i = FindOptionByLabel(*options, text);
                if (i < 0)
                    i = FindOptionByValue(*options, text);
                // The first option stands for unchecked and any later one for checked; a text that
                // matches no option is unchecked as well.
                static_cast<QCheckBox*>(first)->setChecked(i > 0);
            } else if (isBooleanSyntax(b.partSyntax)) {
                static_cast<QCheckBox*>(first)->setChecked(text == "true");
            } else {
                CvSNMPRaise(-516);
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(first)) {
            // Without options the text itself is looked up among the entries; if it isn't there,
            // the selection is cleared.
            if (options)
                SelectOptionInComboBox(*options, combo, text);
            else
                combo->setCurrentIndex(combo->findText(plat::toQ(text)));
        } else if (auto* group = qobject_cast<QGroupBox*>(first)) {
            if (options) {
                SelectOptionInRadioGroup(*options, group, text);
            } else {
                for (QRadioButton* r : radioButtons(group))
                    r->setChecked(plat::fromQ(r->text()) == text);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(first)) {
            auto e = edits(b);
            if (std::find(e.begin(), e.end(), nullptr) != e.end())
                CvSNMPRaise(-520);
            // A single edit shows the text whole; several share it out piece by piece.
            if (e.size() == 1)
                setEdit(edit, text);
            else
                showInEdits(e, b.partSyntax, text);
        } else {
            CvSNMPRaise(-520);
        }
    }
}

// Works item by item and merges every binding of an item into one byte string, in the order of the
// bindings, so a later one writes over an earlier one where they overlap.
void CvSNMPRequest2Edits::CollectFromControls()
{
    CvSNMPVarList& list = request.varList;
    for (int k = 0; k < list.Count(); ++k) {
        CvSNMPVarItem& item = list.Item(k);
        std::string bytes;
        bool first = true;
        bool any = false;
        for (const CvControlBinding& b : bindings_) {
            if (b.item != k || b.controls.empty() || !b.controls[0])
                continue;
            // The starting bytes are the item's present value, encoded once at its first binding.
            // Bytes that no slice covers thus survive the merge.
            if (first)
                bytes = EncodePartialData(OptionLabelToValue(item.options, item.value), item.syntax);
            first = false;
            QWidget* c = b.controls[0];
            std::string part;
            bool haveBytes = false;
            std::string text;
            if (auto* label = qobject_cast<QLabel*>(c)) {
                text = plat::fromQ(label->text());
            } else if (qobject_cast<QCheckBox*>(c)) {
                if (!b.bits.empty()) {
                    // Check boxes for bits build their bytes directly, so the encoding from text
                    // further down is skipped for them.
                    haveBytes = true;
                    for (std::size_t i = 0; i < b.controls.size() && i < b.bits.size(); ++i) {
                        int bit = b.bits[i];
                        if (bit < 0)
                            CvSNMPRaise(-518);
                        std::size_t byte = std::size_t(bit / 8);
                        // The part grows to the highest bit met so far: bit 10 needs two bytes.
                        if (part.size() <= byte)
                            part.resize(byte + 1, '\0');
                        auto* box = qobject_cast<QCheckBox*>(b.controls[i]);
                        unsigned char mask = static_cast<unsigned char>(0x80 >> (bit % 8));
                        if (box && box->isChecked())
                            part[byte] = char(static_cast<unsigned char>(part[byte]) | mask);
                        else
                            part[byte] = char(static_cast<unsigned char>(part[byte]) & ~mask);
                    }
                } else if (b.options) {
                    // The counterpart of ShowInControls: entry 1 when checked, entry 0 when not. A
                    // list too short for the chosen entry raises -516.
                    int entry = static_cast<QCheckBox*>(c)->isChecked() ? 1 : 0;
                    if (entry >= b.options->count())
                        CvSNMPRaise(-516);
                    text = b.options->at(entry).label;
                } else if (isBooleanSyntax(b.partSyntax)) {
                    text = static_cast<QCheckBox*>(c)->isChecked() ? "true" : "false";
                } else {
                    CvSNMPRaise(-516);
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
                text = plat::fromQ(combo->currentText());
            } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
                // If no button is checked, the text stays empty.
                for (QRadioButton* r : radioButtons(group))
                    if (r->isChecked())
                        text = plat::fromQ(r->text());
            } else if (qobject_cast<QLineEdit*>(c)) {
                auto e = edits(b);
                // A missing edit makes the binding contribute nothing here, whereas ShowInControls
                // raises -520 for it.
                if (std::find(e.begin(), e.end(), nullptr) != e.end())
                    continue;
                text = e.size() == 1 ? editText(e[0]) : textFromEdits(e, b.partSyntax);
            } else {
                continue; // a control of another kind contributes nothing
            }
            // A binding of the whole value without labels of its own takes the item's.
            const CvOptionList* options = b.options;
            if (!options && b.offset == 0 && b.partSyntax == item.syntax)
                options = item.options;
            if (!haveBytes)
                part = EncodePartialData(OptionLabelToValue(options, text), b.partSyntax);
            any = true;
            // A part that stands for the whole value replaces it, so a shorter text leaves no tail.
            if (b.offset == 0 && b.partSyntax == item.syntax && !haveBytes) {
                bytes = part;
                continue;
            }
            // A slice overwrites only its own range. With an offset of 2 and a part of two bytes,
            // a value of one byte is first filled with zeros up to four, then bytes 2 and 3 are
            // replaced; anything behind them stays.
            std::size_t end = std::size_t(std::max(0, b.offset)) + part.size();
            if (bytes.size() < end)
                bytes.resize(end, '\0');
            bytes.replace(std::size_t(std::max(0, b.offset)), part.size(), part);
        }
        // Written back only if some control contributed, so an item without usable controls keeps
        // the value it had.
        if (any)
            item.value = OptionValueToLabel(item.options, DecodePartialData(bytes, item.syntax));
    }
}

} // namespace cvsnmp
