#pragma once
// What every dataset shares: a state, a list of fields over the current row,
// forward navigation, and observers that views use to follow it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/field.h"

namespace platform::data {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Edit and Insert: the current row's fields may be written.
inline bool isEditing(DataSetState state) { return state == DataSetState::Edit || state == DataSetState::Insert; }

enum class DataSetEvent {
    Opened,  // fields and rows are new
    Closed,
    DataChanged,   // rows were added, filtered, reordered or edited
    RowChanged,    // the current row moved
    StateChanged,  // edit or insert began or ended
    Destroying,    // the dataset is going away; observers drop their references
};

using DataSetObserver = std::function<void(DataSet& dataSet, DataSetEvent event)>;

class DataSet {
public:
    DataSet() = default;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;
    virtual ~DataSet();

    // The component name ("Q_Relatorio", "cds_Empresa"); informative only.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    virtual void open() = 0;
    virtual void close() = 0;
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DataSetState state() const { return state_; }

    // Fields of the open dataset, in column order. Names compare without regard to case.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const;                    // DataSetError when out of range
    Field& fieldByName(std::string_view name) const;  // DataSetError "Field 'X' not found"
    Field* findField(std::string_view name) const;    // nullptr when absent
    std::vector<std::string> fieldNames() const;
    std::vector<FieldDef> fieldDefs() const;

    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual int recNo() const = 0;  // 1-based; 0 when there is no current row

    // Editing; the default is a read-only dataset (DataSetError).
    virtual void edit();
    virtual void append();  // a new empty row, written by post
    virtual void post();
    virtual void cancel();

    // Observers are called after the change. The id removes the observer.
    int addObserver(DataSetObserver observer);
    void removeObserver(int id);
    // While disabled, no observer is called; the last enable sends DataChanged.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

protected:
    void setState(DataSetState state);
    void notify(DataSetEvent event);
    void createFields(const std::vector<FieldDef>& defs);
    void destroyFields();
    // Copies one stored row into the fields (Null for a missing row).
    void loadFields(const std::vector<Variant>* row);
    std::vector<Variant> fieldValues() const;
    void checkActive() const;
    // Called by Field::setValue; the default refuses (read-only dataset).
    virtual void fieldChanging(Field& field);
    static void storeFieldValue(Field& field, Variant value) { field.value_ = std::move(value); }

private:
    friend class Field;
    std::string name_;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    struct ObserverEntry {
        int id;
        DataSetObserver fn;
    };
    std::vector<ObserverEntry> observers_;
    int nextObserverId_ = 1;
    int disabled_ = 0;
};

}  // namespace platform::data
