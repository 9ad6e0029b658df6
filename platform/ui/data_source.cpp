#include "platform/ui/data_source.h"

namespace platform::ui {

using platform::data::DataSetEvent;
using platform::data::DataSetState;

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() { detach(); }

void DataSource::detach() {
    if (dataSet_ && observerId_) dataSet_->removeObserver(observerId_);
    dataSet_ = nullptr;
    observerId_ = 0;
}

void DataSource::setDataSet(platform::data::DataSet* dataSet) {
    if (dataSet == dataSet_) return;
    detach();
    dataSet_ = dataSet;
    if (dataSet_) observerId_ = dataSet_->addObserver([this](platform::data::DataSet&, DataSetEvent event) { onEvent(event); });
    emit dataSetChanged();
    emit stateChanged();
    emit dataChanged();
}

DataSetState DataSource::state() const { return dataSet_ ? dataSet_->state() : DataSetState::Inactive; }

bool DataSource::edit() {
    if (dataSet_ && autoEdit_ && dataSet_->state() == DataSetState::Browse) dataSet_->edit();
    return platform::data::isEditing(state());
}

void DataSource::onEvent(DataSetEvent event) {
    switch (event) {
        case DataSetEvent::Destroying:
            // The observer goes with the dataset; nothing to remove.
            dataSet_ = nullptr;
            observerId_ = 0;
            emit dataSetChanged();
            emit stateChanged();
            emit dataChanged();
            break;
        case DataSetEvent::Opened:
        case DataSetEvent::Closed:
            emit stateChanged();
            emit dataChanged();
            break;
        case DataSetEvent::StateChanged: emit stateChanged(); break;
        case DataSetEvent::DataChanged:
        case DataSetEvent::RowChanged: emit dataChanged(); break;
    }
}

}  // namespace platform::ui
