#include "FormDescription.h"
#include "PortMap.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/Text.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace modules {

using devlib::CvSnmpOIDsControl;
using devlib::CvSnmpOIDsVisualControl;

QWidget* BuiltForm::widget(const std::string& name) const
{
    auto it = widgets.find(name);
    return it == widgets.end() ? nullptr : it->second;
}

CvSnmpOIDsVisualControl* BuiltForm::control(const std::string& name) const
{
    auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second;
}

namespace {

// A display name that is an object's name (an identifier such as "swIGMPTimeout" or
// "PreambleType"), not words a user reads.
bool isObjectName(const char* name)
{
    const std::string_view n(name ? name : "");
    bool innerCapital = false;
    for (size_t i = 0; i < n.size(); ++i) {
        const auto ch = static_cast<unsigned char>(n[i]);
        if (!std::isalnum(ch))
            return false;
        if (i > 0 && std::isupper(ch) && std::islower(static_cast<unsigned char>(n[i - 1])))
            innerCapital = true;
    }
    return innerCapital;
}

// An editor's caption as a status line names its field: without the range it states, the colon
// and doubled blanks ("Age-out Timer (30-9999)" names "Age-out Timer"). The texts live as long as
// the program, as the descriptor tables that point at them do.
const char* fieldLabel(const char* caption)
{
    static std::set<std::string> labels;
    std::string text(caption);
    // A note in brackets at the end (a range, a unit) is no part of the name.
    if (!text.empty() && text.back() == ')')
        text = text.substr(0, text.rfind('('));
    // As the caption shows: "&&" is one "&", a single one marks the shortcut.
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                label += text[++i];
            continue;
        }
        if (!(ch == ' ' && !label.empty() && label.back() == ' '))
            label += ch;
    }
    return labels.insert(std::string(plat::trimmed(label, " :"))).first->c_str();
}

// Closes its form on an Escape no widget of the form took, while the form is modal.
class EscapeCloser : public QObject {
public:
    explicit EscapeCloser(plat::Form* form) : QObject(form), form_(form) { setObjectName("EscapeCloser"); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !form_->isModal())
            return false;
        form_->close();
        return true;
    }

private:
    plat::Form* form_;
};

template <typename T>
T* makeNamed(QWidget* parent, const char* name, BuiltForm& built)
{
    auto* w = new T(parent);
    if (name) {
        w->setObjectName(name);
        built.widgets[name] = w;
    }
    return w;
}

QWidget* makeField(QWidget* parent, const LayoutItem& item, BuiltForm& built)
{
    if (item.field == FieldKind::Combo)
        return makeNamed<QComboBox>(parent, item.name, built);
    if (item.field == FieldKind::Panel) {
        auto* panel = makeNamed<plat::Panel>(parent, item.name, built);
        panel->setMinimumSize(item.minWidth, item.minHeight);
        return panel;
    }
    auto* edit = makeNamed<QLineEdit>(parent, item.name, built);
    if (item.maxLength > 0)
        edit->setMaxLength(item.maxLength);
    if (item.field == FieldKind::SecretEdit)
        plat::setPasswordChar(edit, '*');
    if (item.field == FieldKind::ReadOnlyEdit)
        edit->setReadOnly(true);
    return edit;
}

QHBoxLayout* buttonRow(QWidget* parent, const LayoutItem& row, BuiltForm& built)
{
    auto* box = new QHBoxLayout;
    for (const LayoutItem* b = row.items; b->kind != LayoutKind::End; ++b) {
        if (b->kind == LayoutKind::Stretch) {
            box->addStretch();
            continue;
        }
        auto* button = new QPushButton(b->caption, parent);
        button->setObjectName(b->name);
        built.widgets[b->name] = button;
        box->addWidget(button);
    }
    return box;
}

void buildRows(QWidget* parent, const LayoutItem* items, BuiltForm& built)
{
    std::vector<QWidget*> fields;
    for (const LayoutItem* i = items; i->kind != LayoutKind::End; ++i)
        if (i->kind == LayoutKind::Field)
            fields.push_back(makeField(parent, *i, built));
    auto* form = new QFormLayout(parent);
    size_t next = 0;
    for (const LayoutItem* i = items; i->kind != LayoutKind::End; ++i) {
        if (i->kind == LayoutKind::Buttons) {
            form->addRow(buttonRow(parent, *i, built));
            continue;
        }
        if (i->kind != LayoutKind::Field)
            continue;
        QWidget* field = fields[next++];
        if (!i->labelName) {
            form->addRow(i->caption, field);
            continue;
        }
        auto* label = new QLabel(i->caption, parent);
        label->setObjectName(i->labelName);
        built.widgets[i->labelName] = label;
        form->addRow(label, field);
    }
}

void buildColumn(QWidget* parent, const LayoutItem* items, BuiltForm& built)
{
    auto* column = new QVBoxLayout(parent);
    for (const LayoutItem* i = items; i->kind != LayoutKind::End; ++i) {
        switch (i->kind) {
        case LayoutKind::Buttons: column->addLayout(buttonRow(parent, *i, built)); break;
        case LayoutKind::Group: {
            auto* group = makeNamed<QGroupBox>(parent, i->name, built);
            group->setTitle(i->caption);
            buildRows(group, i->items, built);
            column->addWidget(group);
            break;
        }
        case LayoutKind::Pages: {
            auto* tabs = makeNamed<QTabWidget>(parent, i->name, built);
            BuildLayoutPages(tabs, i->pages, built);
            column->addWidget(tabs);
            break;
        }
        case LayoutKind::Text: {
            auto* text = new QLabel(i->caption, parent);
            if (i->name) {
                text->setObjectName(i->name);
                built.widgets[i->name] = text;
            }
            text->setAlignment(Qt::AlignCenter);
            column->addWidget(text);
            break;
        }
        case LayoutKind::Stretch: column->addStretch(); break;
        default: break;
        }
    }
}

} // namespace

void BuildLayoutPages(QTabWidget* tabs, const LayoutPage* pages, BuiltForm& built)
{
    for (const LayoutPage* p = pages; p->name; ++p) {
        auto* page = new QWidget(tabs);
        page->setObjectName(p->name);
        tabs->addTab(page, p->caption);
        built.widgets[p->name] = page;
        if (!p->items)
            continue;
        if (p->rows)
            buildRows(page, p->items, built);
        else
            buildColumn(page, p->items, built);
    }
}

void ShortenList(QWidget* list, int pixels)
{
    const int bottom = list->geometry().bottom();
    list->resize(list->width(), list->height() - pixels);
    for (QWidget* w : list->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->y() > bottom && w->x() < list->geometry().right())
            w->move(w->x(), w->y() - pixels);
    // What the list gives room to stands under it: the list grows in width only.
    plat::setAnchors(list, plat::akLeft | plat::akTop | plat::akRight);
}

void CloseOnEscape(plat::Form* form)
{
    if (!form || form->findChild<QObject*>("EscapeCloser", Qt::FindDirectChildrenOnly))
        return;
    form->installEventFilter(new EscapeCloser(form));
}

void RefreshControl(CvSnmpOIDsControl* control)
{
    if (control)
        control->Refresh(1);
}

void ApplyControl(CvSnmpOIDsControl* control)
{
    if (!control)
        return;
    // A table is read again after a successful Set; a scalar group keeps what it shows.
    control->Apply(1, control->Mode() == devlib::CV_MODE_SCALAR ? 0 : 1, 0);
}

void ApplyEntryState(CvSnmpOIDsControl* control, int stateRow, bool valid)
{
    if (!control || !control->Table() || stateRow < 0 || stateRow >= devlib::CountDescriptors(control->Table()))
        return;
    const devlib::OidDescriptor& row = control->Table()[stateRow];
    control->CollectValues();
    const int labels = devlib::CountOptions(row.labels);
    const int pick = valid ? 1 : 0;
    control->SetCommand(stateRow, pick < labels ? row.labels[pick].label : std::to_string(valid ? 1 : 2));
    // The editors have been collected; the state row keeps the value set here.
    control->Apply(0, 1, 0);
}

void KeepEntryState(CvSnmpOIDsControl* control, int stateRow)
{
    if (!control || !control->Table() || stateRow < 0 || stateRow >= devlib::CountDescriptors(control->Table()))
        return;
    // The state read is the chosen line's; an index typed over that line names another entry,
    // whose state no read gave.
    auto* list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control);
    if (control->Record().Field(stateRow).Known() && !(list && list->IndexTypedOverLine()))
        return;
    const devlib::OidDescriptor& row = control->Table()[stateRow];
    control->SetCommand(stateRow, devlib::CountOptions(row.labels) > 1 ? row.labels[1].label : "3");
}

namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kRowHeight = 24;
constexpr int kMemoHeight = 64;
constexpr int kPortMapHeight = 174;
constexpr int kChassisGridHeight = 9 * 20 + 4;

int editorHeight(const EditorSpec& e)
{
    if (e.hidden)
        return 0;
    return e.kind == EditorKind::PortMap       ? kPortMapHeight
           : e.kind == EditorKind::ChassisGrid ? kChassisGridHeight
                                               : kRowHeight;
}

// The height the editors of a page's controls take: the control's own and those of the controls
// sharing its page.
int editorsHeightFrom(const ControlSpec* c)
{
    int height = 0;
    for (const ControlSpec* k = c; k->name && (k == c || k->samePage); ++k)
        for (const EditorSpec* e = k->editors; e && e->row >= 0; ++e)
            height += editorHeight(*e);
    return height;
}

template <typename T>
T* named(BuiltForm& built, QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    built.widgets[name] = w;
    return w;
}

QWidget* makeEditor(BuiltForm& built, QWidget* parent, const EditorSpec& e, int x, int y, int width, int labelWidth,
                    std::vector<QWidget*>& further)
{
    QWidget* w = nullptr;
    switch (e.kind) {
    case EditorKind::PortMap:
    case EditorKind::ChassisGrid: {
        // The groups are the map's caption; the first box is the editor, the others follow it.
        const std::vector<QCheckBox*> boxes = e.kind == EditorKind::PortMap
                                                  ? CreateSwitchPortBoxes(parent, e.name, x, y)
                                                  : CreateChassisGrid(parent, x, y);
        for (QCheckBox* box : boxes)
            built.widgets[box->objectName().toStdString()] = box;
        further.assign(boxes.begin() + 1, boxes.end());
        return boxes.front();
    }
    case EditorKind::IpEdits: {
        // The first edit is the editor, the other three follow it.
        w = named<plat::Panel>(built, parent, (std::string(e.name) + "Panel").c_str());
        auto* panel = static_cast<plat::Panel*>(w);
        panel->setBevelInner(plat::bvNone);
        panel->setBevelOuter(plat::bvNone);
        panel->setCaption("");
        for (int i = 1; i <= 4; ++i) {
            auto* edit = named<QLineEdit>(built, panel, (std::string(e.name) + std::to_string(i)).c_str());
            edit->setGeometry((i - 1) * 46, 0, 36, kRowHeight - 2);
            if (i < 4) {
                auto* dot = new QLabel(".", panel);
                dot->setGeometry((i - 1) * 46 + 39, 2, 6, kRowHeight - 4);
            }
            if (i > 1)
                further.push_back(edit);
        }
        break;
    }
    case EditorKind::Edit: w = named<QLineEdit>(built, parent, e.name); break;
    case EditorKind::Combo: w = named<QComboBox>(built, parent, e.name); break;
    case EditorKind::Check: {
        auto* box = named<QCheckBox>(built, parent, e.name);
        if (e.caption)
            box->setText(e.caption);
        w = box;
        break;
    }
    case EditorKind::Static: w = named<plat::StaticText>(built, parent, e.name); break;
    case EditorKind::IpPanel: w = named<plat::Panel>(built, parent, e.name); break;
    }
    const bool labelled = e.caption && e.kind != EditorKind::Check;
    if (labelled) {
        auto* label = new QLabel(QString::fromUtf8(e.caption), parent);
        label->setGeometry(x, y + 3, labelWidth, kRowHeight - 4);
        label->setVisible(!e.hidden);
        if (e.labelName) {
            label->setObjectName(e.labelName);
            built.widgets[e.labelName] = label;
        }
    }
    w->setGeometry(labelled ? x + labelWidth + 5 : x, y, labelled ? width - labelWidth - 5 : width, kRowHeight - 2);
    w->setVisible(!e.hidden);
    if (e.kind == EditorKind::IpEdits)
        return built.widget(std::string(e.name) + "1");
    return w;
}

// One control on a page: its list view (or nothing for a scalar group) from `y` on, the editors
// under it, the buttons at the right. Gives the place below its editors. The list grows with the
// page (in height too when no editors lie under it) and the buttons keep to its right edge;
// `designed`: the page's size as built, when known.
int buildPage(BuiltForm& built, QWidget* page, const ControlSpec& c, int width, int height, QWidget* memo,
              const EditorCreated& editorCreated, const std::vector<uint8_t>* portsPresent, int y, int editorsHeight,
              QSize designed)
{
    plat::Form* form = built.form;
    const int contentWidth = width - kButtonWidth - 3 * kMargin;
    // The labels of a page are as wide as its longest caption.
    int labelWidth = 150;
    const QFontMetrics metrics(page->font());
    for (const EditorSpec* e = c.editors; e && e->row >= 0; ++e)
        if (e->caption && e->kind != EditorKind::Check)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromUtf8(e->caption)) + 8);
    CvSnmpOIDsVisualControl* control = nullptr;
    if (c.kind == ControlKind::Listview) {
        auto* lv = new devlib::CvSnmpOIDsListviewControl(form, form);
        auto* list = named<plat::ListView>(built, page, c.listName ? c.listName : "LV_List");
        list->setGeometry(kMargin, y, contentWidth, std::max(80, height - editorsHeight - 2 * kMargin - 4));
        const bool editorsUnder = editorsHeight > 0;
        plat::setAnchors(list, editorsUnder ? plat::akLeft | plat::akTop | plat::akRight : plat::akAll, designed);
        y = list->geometry().bottom() + 6;
        lv->Attach(list, c.table, c.mode, c.maxRows);
        control = lv;
    } else if (c.kind == ControlKind::Edits) {
        auto* edits = new devlib::CvSnmpSVIOIDsEditsControl(form, form);
        edits->Bind(c.table);
        control = edits;
    } else {
        control = new CvSnmpOIDsVisualControl(form, form);
        control->Bind(c.table, c.mode, c.maxRows);
    }
    control->setObjectName(c.name);
    built.controls[c.name] = control;
    const bool buttonColumn = (c.buttons && c.buttons->name) || (c.countLabel && c.kind == ControlKind::Listview);
    for (const EditorSpec* e = c.editors; e && e->row >= 0; ++e) {
        std::vector<QWidget*> further;
        // A static text shows what the agent gives and grows with it (as an auto-sized static text
        // does), up to the buttons at the right or, on a page without them, to the page's edge.
        const int staticWidth = buttonColumn ? contentWidth : width - 2 * kMargin;
        const int editorWidth = e->kind == EditorKind::Static ? staticWidth : std::min(contentWidth, labelWidth + 210);
        QWidget* w = makeEditor(built, page, *e, kMargin, y, editorWidth, labelWidth, further);
        // A row its list shows no name of, or only its object's name, is named in the status lines
        // by the label the user sees beside its editor.
        // A group of single values shows no names but its editors' labels: each row is named by its
        // label.
        if (e->caption && (!c.table[e->row].name || !*c.table[e->row].name))
            c.table[e->row].label = e->caption;
        else if (e->caption && *e->caption && !e->hidden &&
                 (isObjectName(c.table[e->row].name) || c.kind != ControlKind::Listview))
            c.table[e->row].label = fieldLabel(e->caption);
        if (editorCreated)
            editorCreated(e->name, w);
        y += editorHeight(*e);
        if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control)) {
            lv->AttachEditor(e->row, w, further);
            if (e->kind == EditorKind::PortMap || e->kind == EditorKind::ChassisGrid)
                lv->SetEditorState(e->row, 0, portsPresent);
        } else if (auto* edits = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(control)) {
            edits->AttachControl(e->row, w, further);
        }
    }
    for (const ExpressionSpec* x = c.expressions; x && x->row >= 0; ++x)
        control->AddExpression(x->row, x->read, x->write, "");
    for (const RuleSpec* r = c.rules; r && r->row >= 0; ++r) {
        if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control))
            lv->AddRowConstraint(r->row, r->length, r->minimum, r->maximum, r->hex);
        else if (auto* edits = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(control))
            edits->AddRowConstraint(r->row, r->length, r->minimum, r->maximum, r->hex);
    }
    if (c.indexCount != 1)
        control->SetIndexCount(c.indexCount);

    int by = kMargin;
    const int bx = width - kButtonWidth - kMargin;
    QWidget* counter = nullptr;
    if (c.countLabel && c.kind == ControlKind::Listview) {
        auto* count = named<plat::StaticText>(built, page, c.countName ? c.countName : "ST_Count");
        count->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        count->setAlignment(Qt::AlignCenter);
        count->setGeometry(bx, by, kButtonWidth, kButtonHeight);
        auto* sample = new QLabel("Sample", page);
        sample->setGeometry(bx, by + kButtonHeight, kButtonWidth, 18);
        sample->setAlignment(Qt::AlignCenter);
        plat::setAnchors(count, plat::akTop | plat::akRight, designed);
        plat::setAnchors(sample, plat::akTop | plat::akRight, designed);
        counter = count;
        by += kButtonHeight + 26;
    }
    control->SetStatusTarget(c.statusName ? c.statusName : "", memo, counter);
    control->SetFlags(c.flags);
    for (const ButtonSpec* b = c.buttons; b && b->name; ++b) {
        auto* button = named<QPushButton>(built, page, b->name);
        button->setText(QString::fromUtf8(b->caption ? b->caption : ""));
        button->setGeometry(bx, by, kButtonWidth, kButtonHeight);
        plat::setAnchors(button, plat::akTop | plat::akRight, designed);
        by += kButtonHeight + 6;
        const int stateRow = c.stateRow;
        switch (b->role) {
        case ButtonRole::Refresh:
            QObject::connect(button, &QPushButton::clicked, control, [control] { RefreshControl(control); });
            break;
        case ButtonRole::Set:
            QObject::connect(button, &QPushButton::clicked, control, [control, form] {
                devlib::CvClickScope click(form);
                ApplyControl(control);
            });
            break;
        case ButtonRole::AddUpdate:
        case ButtonRole::Delete: {
            const bool valid = b->role == ButtonRole::AddUpdate;
            QObject::connect(button, &QPushButton::clicked, control, [control, stateRow, valid, form] {
                devlib::CvClickScope click(form);
                ApplyEntryState(control, stateRow, valid);
            });
            break;
        }
        case ButtonRole::Close:
            QObject::connect(button, &QPushButton::clicked, form, [form] { form->closeForm(); });
            break;
        case ButtonRole::None: break;
        }
    }
    return y;
}

// A form whose width nothing fixes is as wide as the list's columns need, beside a vertical scroll
// bar: as its captions need when it is made, and as far as the screen has room at its right when
// its cells widen them. `besideList`: what the form's client area holds beside the list in width;
// `made`: the client area's size as built.
void widenToColumns(plat::Form* form, devlib::CvSnmpOIDsListviewControl* control, int besideList, QSize made)
{
    plat::ListView* list = control->List();
    QTreeView* view = list->reportView();
    const int chrome = 2 * view->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The client area's size as this gave it last, while the form is not laid out on the screen.
    auto given = std::make_shared<QSize>(made);
    auto widen = [form, besideList, chrome, given](int columns) {
        const QSize client = form->isVisible() ? form->client()->size() : *given;
        int grow = besideList + columns + chrome - client.width();
        if (grow <= 0)
            return;
        if (const QScreen* screen = form->screen()) {
            const QRect area = screen->availableGeometry();
            const QRect frame = form->frameGeometry();
            grow = std::min(grow, form->isVisible() ? area.right() - frame.right()
                                                    : area.width() - frame.width() + form->width() - client.width());
        }
        if (grow <= 0)
            return;
        *given = QSize(client.width() + grow, client.height());
        form->setClientSize(given->width(), given->height());
    };
    widen(devlib::TableColumnsWidth(control->Table(), list));
    QHeaderView* header = view->header();
    QObject::connect(header, &QHeaderView::sectionResized, form, [widen, header] { widen(header->length()); });
}

} // namespace

BuiltForm BuildForm(plat::Form* form, const FormSpec& spec, const EditorCreated& editorCreated,
                    const std::vector<uint8_t>* portsPresent)
{
    BuiltForm built;
    built.form = form;
    CloseOnEscape(form);
    if (spec.caption)
        form->setCaption(spec.caption);
    QWidget* client = form->client();
    QWidget* memo = nullptr;
    int memoHeight = 0;
    if (spec.statusBarName) {
        auto* bar = new plat::StatusBar(form);
        bar->setObjectName(spec.statusBarName);
        built.widgets[spec.statusBarName] = bar;
        memo = bar->addPanel(-1);
        form->setStatusBar(bar);
    } else {
        memo = named<QPlainTextEdit>(built, client, spec.memoName ? spec.memoName : "Memo_Information");
        memo->setGeometry(kMargin, spec.height - kMemoHeight - kMargin, spec.width - 2 * kMargin, kMemoHeight);
        plat::setAnchors(memo, plat::akLeft | plat::akRight | plat::akBottom, QSize(spec.width, spec.height));
        memoHeight = kMemoHeight + kMargin;
    }
    form->setClientSize(spec.width, spec.height);
    const int top = spec.headerHeight;
    const int pageHeight = spec.height - memoHeight - kMargin - top;

    int pageCount = 0;
    for (const ControlSpec* c = spec.controls; c && c->name; ++c)
        if (!c->samePage || c == spec.controls)
            ++pageCount;
    // The controls of each page; selecting a page reads its first control only.
    std::vector<CvSnmpOIDsVisualControl*> order;
    QTabWidget* pages = nullptr;
    if (pageCount > 1) {
        pages = named<QTabWidget>(built, client, "PageControl");
        pages->setGeometry(kMargin / 2, top + kMargin / 2, spec.width - kMargin, pageHeight - kMargin / 2);
        plat::setAnchors(pages, plat::akAll, QSize(spec.width, spec.height));
    }
    const int width = pages ? spec.width - kMargin - 4 : spec.width;
    const int height = pages ? pageHeight - 40 : pageHeight;
    QWidget* page = nullptr;
    int y = kMargin;
    for (const ControlSpec* c = spec.controls; c && c->name; ++c) {
        const bool newPage = !page || !c->samePage;
        if (newPage) {
            y = kMargin;
            if (pages) {
                const std::string pageName = std::string("TS_") + c->name;
                page = new QWidget;
                page->setObjectName(QString::fromStdString(pageName));
                built.widgets[pageName] = page;
                const char* tab = c->pageCaption ? c->pageCaption : c->statusName ? c->statusName : c->name;
                pages->addTab(page, QString::fromUtf8(tab));
            } else {
                page = new QWidget(client);
                page->setGeometry(0, top, spec.width, pageHeight);
                plat::setAnchors(page, plat::akAll, QSize(spec.width, spec.height));
            }
        }
        // A page's controls are laid out for the size the builder gives it; a tab page is that wide
        // and high once the page control has laid it out.
        const QSize designed = pages ? QSize(width, height) : QSize(spec.width, pageHeight);
        y = buildPage(built, page, *c, width, height, memo, editorCreated, portsPresent, y, editorsHeightFrom(c),
                      designed);
        if (newPage)
            order.push_back(built.controls[c->name]);
    }
    if (pages)
        QObject::connect(pages, &QTabWidget::currentChanged, form, [order](int i) {
            if (i >= 0 && size_t(i) < order.size())
                RefreshControl(order[size_t(i)]);
        });
    if (!spec.controls || !spec.controls->name) {
        auto* empty = new QWidget(client);
        empty->setGeometry(0, top, spec.width, pageHeight);
    }
    if (spec.widthFitsLists)
        for (const auto& [name, control] : built.controls)
            if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control);
                lv && lv->List() && lv->Mode() != devlib::CV_MODE_SCALAR)
                widenToColumns(form, lv, spec.width - lv->List()->width(), QSize(spec.width, spec.height));
    if (!order.empty() && spec.readAtCreate)
        RefreshControl(order.front());
    return built;
}

} // namespace modules
