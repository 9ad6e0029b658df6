#pragma once
// The link between a dataset and the controls that show it: the controls ask
// the data source for the dataset's state, follow its changes through the
// signals, and put it into edit mode through it when the user starts typing.

#include <QObject>

#include "platform/data/dataset.h"

namespace platform::ui {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    // Not owned. The dataset may be destroyed first: the data source then
    // links to none.
    void setDataSet(platform::data::DataSet* dataSet);
    platform::data::DataSet* dataSet() const { return dataSet_; }

    // The dataset's state; Inactive without a dataset.
    platform::data::DataSetState state() const;

    // With AutoEdit on (the default), typing into a control puts a browsing
    // dataset into edit mode; with it off the controls stay read-only until
    // the program calls the dataset's edit.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }

    // Puts a browsing dataset into edit mode (AutoEdit on); true when the
    // dataset is then in edit or insert mode. A dataset that refuses (read-only,
    // empty) raises its error.
    bool edit();

signals:
    void dataSetChanged();  // another dataset, or none
    void stateChanged();    // opened, closed, edit or insert began or ended
    void dataChanged();     // another row, or the row's values changed

private:
    void onEvent(platform::data::DataSetEvent event);
    void detach();

    platform::data::DataSet* dataSet_ = nullptr;
    int observerId_ = 0;
    bool autoEdit_ = true;
};

}  // namespace platform::ui
