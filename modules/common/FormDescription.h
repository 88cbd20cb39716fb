#pragma once
// Data-described settings forms. A form that only binds descriptor tables is a static FormSpec:
// its controls, per control the table, mode, limits, flags, status name, editors and buttons.
// BuildForm makes the widgets (each named as the form design names it), creates and binds the
// OID-bound controls, and wires the standard buttons; what a form does beyond that goes in its
// own handlers, which find the widgets and controls through the BuiltForm.
#include <devlib/core/OidDescriptor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QPushButton;
class QTabWidget;
class QWidget;

namespace plat {
class Form;
}

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace modules {

enum class ControlKind { Edits, Listview, Plain };
// PortMap: the 26 port check boxes of a VSM-7421G port bit map (CreateSwitchPortBoxes), named
// the editor's name + position; only the ports the switch has are shown.
// IpEdits: four edits named the editor's name + 1 .. 4, separated by "." labels.
// ChassisGrid: the 128 boxes `CK_S1P1` .. `CK_S8P16` of a VSM-9000 port bit map
// (CreateChassisGrid); the editor's name is not used.
enum class EditorKind { Edit, Combo, Check, Static, IpPanel, PortMap, IpEdits, ChassisGrid };
enum class ButtonRole { None, Refresh, Set, AddUpdate, Delete, Close };

// One editor of a row (name as in the form design, e.g. "ED_Name", "CB_State", "CK_State").
struct EditorSpec {
    int row = -1; // -1 ends the list
    EditorKind kind = EditorKind::Edit;
    const char* name = nullptr;
    const char* caption = nullptr;   // the label beside the editor (none when null)
    bool hidden = false;             // a state box driven by Add/Update and Delete
    const char* labelName = nullptr; // the label's name, for a form that shows or hides it
};

// An input rule of a row (CvSnmpOIDsListviewControl::AddRowConstraint).
struct RuleSpec {
    int row = -1; // -1 ends the list
    int length = 0;
    double minimum = 0;
    double maximum = 0;
    bool hex = false;
};

// A read and a write expression of a row (CvSnmpOIDsControl::AddExpression).
struct ExpressionSpec {
    int row = -1; // -1 ends the list
    const char* read = "";
    const char* write = "";
};

// A button of the control's column (name and caption as in the form design).
struct ButtonSpec {
    const char* name = nullptr; // null ends the list
    const char* caption = nullptr;
    ButtonRole role = ButtonRole::None;
};

struct ControlSpec {
    const char* name = nullptr; // the control's name; null ends the list
    ControlKind kind = ControlKind::Listview;
    devlib::OidDescriptor* table = nullptr;
    int mode = 1;
    uint32_t maxRows = 0;
    int indexCount = 1;
    // CV_FLAG_* bits; a list whose row's index the form takes from an editor of its own (not the
    // selected line) says so with CV_FLAG_OWN_INSTANCE, else it writes only a selected line.
    uint32_t flags = 0;
    const char* listName = nullptr;   // the list view ("LV_..."); Listview only
    const char* statusName = nullptr; // shown in the status lines
    const EditorSpec* editors = nullptr;
    const RuleSpec* rules = nullptr;
    const ButtonSpec* buttons = nullptr;
    int stateRow = -1;                 // the row-status column that Add/Update and Delete set
    bool countLabel = true;            // an `ST_Count` static text beside the buttons
    const char* countName = nullptr;   // the count's name when not `ST_Count`
    const char* pageCaption = nullptr; // the page's tab when not the status name
    bool samePage = false;             // editors below the previous control's, on its page
    const ExpressionSpec* expressions = nullptr;
};

struct FormSpec {
    const char* caption = nullptr;
    int width = 520;
    int height = 380;
    const ControlSpec* controls = nullptr; // one page per control when more than one
    const char* memoName = "Memo_Information";
    int headerHeight = 0;     // room above the pages for the form's own controls
    bool readAtCreate = true; // false: the form reads once it has set its instance
    // A status bar of one panel under this name takes the status lines in place of the memo.
    const char* statusBarName = nullptr;
    // The form is as wide as its lists need to show every column whole, beside a vertical scroll
    // bar (a form whose width nothing else fixes): as their captions need when it is made, and as
    // far as the screen has room when their cells widen them. The lists, the buttons at their
    // right and the memo follow the width.
    bool widthFitsLists = false;
};

// What BuildForm made, by name.
struct BuiltForm {
    plat::Form* form = nullptr;
    std::map<std::string, QWidget*> widgets;
    std::map<std::string, devlib::CvSnmpOIDsVisualControl*> controls;
    QWidget* widget(const std::string& name) const;
    devlib::CvSnmpOIDsVisualControl* control(const std::string& name) const;
};

// Called for each editor once it exists, before the input rules take over its events, so that a
// form's own OnExit handler runs after the rule's check (and may veto with Tag -1).
using EditorCreated = std::function<void(const std::string& name, QWidget* editor)>;

// Builds the form's widgets and controls into `form` and starts the first read (first page only)
// unless the form description says otherwise.
// `portsPresent` (one byte per port, not 0 for a port the switch has) decides which boxes of a
// port bit map are shown; without it all are.
BuiltForm BuildForm(plat::Form* form, const FormSpec& spec, const EditorCreated& editorCreated = {},
                    const std::vector<uint8_t>* portsPresent = nullptr);

// ---- Pages that layouts place ----
// A window whose widgets Qt's layouts place (it follows its font) rather than fixed positions: tab
// pages of rows and columns, each widget named as in the form design. On a page of rows a Field
// is a caption beside its editor, and every row's editor is made before the captions; in a column
// the items stack in order.
enum class LayoutKind { End, Field, Buttons, Button, Stretch, Group, Pages, Text };
// SecretEdit: an edit that shows "*" for each of its characters.
enum class FieldKind { Edit, ReadOnlyEdit, SecretEdit, Combo, Panel };

struct LayoutPage;

struct LayoutItem {
    LayoutKind kind = LayoutKind::End; // End ends the list
    const char* name = nullptr;        // the widget's (a Stretch and a Text may have none)
    const char* caption = nullptr;     // Field: its label; Button: its text; Group: its title
    FieldKind field = FieldKind::Edit;
    const char* labelName = nullptr; // Field: the label's name (none: a label made by the row)
    int maxLength = 0;               // Field: an edit's longest input (0: no limit)
    int minWidth = 0;                // Field: a panel's least size
    int minHeight = 0;
    const LayoutItem* items = nullptr; // Buttons: its buttons and stretches; Group: its rows
    const LayoutPage* pages = nullptr; // Pages: its tab pages
};

struct LayoutPage {
    const char* name = nullptr; // null ends the list
    const char* caption = nullptr;
    bool rows = false;                 // rows of fields (a form layout) or a column
    const LayoutItem* items = nullptr; // none: the page is filled by its form
};

// Adds the pages to `tabs` and builds what they describe; every named widget, the pages too, is
// entered in `built`.
void BuildLayoutPages(QTabWidget* tabs, const LayoutPage* pages, BuiltForm& built);

// Gives `pixels` of a list view's height to the widgets under it, which move up.
void ShortenList(QWidget* list, int pixels);

// Escape closes the form while it is shown modally, as its Cancel or Close does: the form's own
// close rules run and the modal result is mrCancel. A key the focused editor takes itself (Escape
// in an open list of a combo box) does not reach it. BuildForm gives every form it builds this; a
// form built by hand calls it once.
void CloseOnEscape(plat::Form* form);

// The standard button actions, for handlers that do the same after their own checks.
void RefreshControl(devlib::CvSnmpOIDsControl* control);
void ApplyControl(devlib::CvSnmpOIDsControl* control);
// Add/Update (valid = true) or Delete: the state row gets its label of a valid or an invalid
// entry (the second or the first label), then the control applies and reads again.
void ApplyEntryState(devlib::CvSnmpOIDsControl* control, int stateRow, bool valid);
// A write that changes an entry before its removal carries the entry's state as it was read; where
// no read gave it (a typed entry, an answer of the wrong type), the state of a valid entry, as the
// command of that write: the state has no field of its own the user could mend.
void KeepEntryState(devlib::CvSnmpOIDsControl* control, int stateRow);

} // namespace modules
