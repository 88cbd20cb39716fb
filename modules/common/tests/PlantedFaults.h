#pragma once
// Faults planted in the forms for the random-use judge's own tests, through the device library's
// seam (devlib/controls/CvPlantedFault.h): each makes the forms whose table holds its column do one
// wrong thing a user does not see at once, and counts how often it did it (its fires), so that a
// test says how many of them the judge caught. The forms' own code knows nothing of them.
#include <devlib/controls/CvPlantedFault.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/ListView.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace modules::testing {

class PlantedFault : public devlib::CvPlantedFault {
public:
    PlantedFault(std::string what, std::string column) : what(std::move(what)), column(std::move(column)) {}
    const std::string what;   // what the form does wrong, for the test's report
    const std::string column; // a column of the table it is planted in: the judge's findings name its Sets
    int fires = 0;            // how often the form did it

protected:
    // The row of the control's table that is the column; -1 where the table does not hold it.
    int RowOfColumn(devlib::CvSnmpOIDsControl& c) const
    {
        const devlib::OidDescriptor* table = c.Table();
        for (int r = 0; table && table[r].oid; ++r)
            if (column == table[r].oid)
                return r;
        return -1;
    }
    // Whether the form gave the row the command `value` (a number, or the label of one) for the
    // button pressed.
    static bool Commanded(devlib::CvSnmpOIDsControl& c, int row, const std::string& value)
    {
        const devlib::CvField& field = c.Record().Field(row);
        if (field.origin != devlib::CvOrigin::Given)
            return false;
        if (field.value == value)
            return true;
        for (const devlib::OidLabel* l = c.Table()[row].labels; l && l->label; ++l)
            if (field.value == l->label && std::to_string(l->value) == value)
                return true;
        return false;
    }
    // The first part of an instance ("3" of "3.0.160.201.0.0.10") and the rest after it.
    static std::pair<std::string, std::string> Lead(const std::string& instance)
    {
        const size_t dot = instance.find('.');
        return {instance.substr(0, dot), dot == std::string::npos ? std::string() : instance.substr(dot)};
    }
};

// Every write of the column gives it `value` as the command of the click, whatever the user did.
class ForcedValue : public PlantedFault {
public:
    ForcedValue(std::string column, std::string value)
        : PlantedFault("forces " + value + " on every write", std::move(column)), value_(std::move(value))
    {}
    void ValuesCollected(devlib::CvSnmpOIDsControl& c) override
    {
        if (const int r = RowOfColumn(c); r >= 0 && c.SetCommand(r, value_))
            ++fires;
    }

private:
    std::string value_;
};

// A write whose command gives the column `value` (a Remove's state) sends nothing and says nothing.
class SilentWrite : public PlantedFault {
public:
    SilentWrite(std::string column, std::string value)
        : PlantedFault("sends nothing for the command " + value, std::move(column)), value_(std::move(value))
    {}
    bool WriteGoesOut(devlib::CvSnmpOIDsControl& c) override
    {
        const int r = RowOfColumn(c);
        if (r < 0 || !Commanded(c, r, value_))
            return true;
        ++fires;
        return false;
    }

private:
    std::string value_;
};

// A write of a chosen line goes to the line after it (the first after the last).
class OtherLine : public PlantedFault {
public:
    explicit OtherLine(std::string column) : PlantedFault("writes the line after the chosen one", std::move(column)) {}
    plat::ListItem* LineWritten(devlib::CvSnmpOIDsListviewControl& c, plat::ListItem* selected) override
    {
        const int lines = c.List()->items().count();
        if (RowOfColumn(c) < 0 || !selected || lines < 2)
            return selected;
        ++fires;
        return c.List()->items().item((selected->index() + 1) % lines);
    }
};

// A write whose command gives the column `value` (a Remove's state), made with no line chosen and
// no index typed, goes to the first line listed instead of being refused.
class FirstLineUnnamed : public PlantedFault {
public:
    FirstLineUnnamed(std::string column, std::string value)
        : PlantedFault("writes the first line when none is named", std::move(column)), value_(std::move(value))
    {}
    plat::ListItem* LineWritten(devlib::CvSnmpOIDsListviewControl& c, plat::ListItem* selected) override
    {
        const int r = RowOfColumn(c);
        if (r < 0 || selected || c.List()->items().count() == 0 || !Commanded(c, r, value_))
            return selected;
        for (int i = 0; i < c.IndexCount(); ++i)
            for (QWidget* w : c.RowEditors().Editors(i))
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty())
                    return selected;
        ++fires;
        return c.List()->items().item(0);
    }

private:
    std::string value_;
};

// What the user typed into the column's edit for the line chosen stays as the user's entry for
// the line chosen next; or (`fromNewEntry`) what the user typed for a new entry, while no line was
// chosen, stays as the user's entry for every line chosen after it.
class CarriedEdit : public PlantedFault {
public:
    CarriedEdit(std::string column, bool fromNewEntry)
        : PlantedFault(fromNewEntry ? "carries a new entry's edit into the lines chosen after it"
                                    : "carries an edit into the line chosen next",
                       std::move(column)),
          fromNewEntry_(fromNewEntry)
    {}
    void ChoosingLine(devlib::CvSnmpOIDsListviewControl& c) override
    {
        if (!fromNewEntry_)
            carried_.clear();
        const int r = RowOfColumn(c);
        if (r < 0 || c.Record().Chosen() == fromNewEntry_ || !c.RowEditors().Changed(r))
            return;
        carried_.clear();
        for (QWidget* w : c.RowEditors().Editors(r))
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                carried_.emplace_back(edit, edit->text());
    }
    void LineShown(devlib::CvSnmpOIDsListviewControl&) override
    {
        bool carried = false;
        for (const auto& [edit, text] : carried_)
            if (edit && edit->text() != text) {
                edit->setText(text);
                emit edit->textEdited(text);
                carried = true;
            }
        if (!fromNewEntry_)
            carried_.clear();
        fires += carried ? 1 : 0;
    }

private:
    bool fromNewEntry_;
    std::vector<std::pair<QPointer<QLineEdit>, QString>> carried_;
};

// Every write of the table goes under the first part of the instance (a VLAN) that its first
// write went under, whatever the form shows now.
class FirstWriteLead : public PlantedFault {
public:
    explicit FirstWriteLead(std::string column)
        : PlantedFault("writes under the lead of its first write", std::move(column))
    {}
    void InstanceWritten(devlib::CvSnmpOIDsControl& c, std::string& instance) override
    {
        if (RowOfColumn(c) < 0)
            return;
        const auto [lead, rest] = Lead(instance);
        if (first_.empty())
            first_ = lead;
        else if (lead != first_) {
            instance = first_ + rest;
            ++fires;
        }
    }

private:
    std::string first_;
};

// A linked form keeps the owner's value its first opening showed (a VLAN ID) in the editor the link
// fills, also when a line of its list is chosen, and as the first part of the instance of its
// writes, while its list follows the owner's line chosen now.
class KeptLinkedLead : public PlantedFault {
public:
    explicit KeptLinkedLead(std::string column) : PlantedFault("keeps the value of its first link", std::move(column))
    {}
    void LinkedText(devlib::CvSnmpOIDsControl& c, QWidget* editor, std::string& text) override
    {
        if (RowOfColumn(c) < 0)
            return;
        if (kept_.empty())
            kept_ = text;
        text = kept_;
        editor_ = qobject_cast<QLabel*>(editor);
    }
    void LineShown(devlib::CvSnmpOIDsListviewControl& c) override
    {
        if (RowOfColumn(c) >= 0 && editor_ && !kept_.empty())
            editor_->setText(QString::fromStdString(kept_));
    }
    void InstanceWritten(devlib::CvSnmpOIDsControl& c, std::string& instance) override
    {
        if (RowOfColumn(c) < 0 || kept_.empty())
            return;
        const auto [lead, rest] = Lead(instance);
        if (lead != kept_) {
            instance = kept_ + rest;
            ++fires;
        }
    }

private:
    std::string kept_;
    QPointer<QLabel> editor_;
};

} // namespace modules::testing
