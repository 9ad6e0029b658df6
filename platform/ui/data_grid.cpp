/*
 * Shows a data set as a table: DataGridModel reads cells straight from the data set and follows it
 * through an observer, and DataGridView puts selection, sorting, column filters, shared widths and
 * a footer around it. The current record travels both ways: data set events reach followDataSet
 * through setCurrent, and a row chosen in the table goes to setRecNo, with syncing_ breaking the
 * circle. Model rows count from 0, record numbers from 1. Column filters are kept here and written
 * out by columnFilterExpression; the grid does not apply them itself.
 */
#include "platform/ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

using data::DataSetEvent;
using data::Variant;

namespace {
QString toQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Compares a field with the text set for a check box. Numbers compare by value, so 1 matches both
// "1" and "1.0"; a null or empty value matches nothing, not even an empty text.
bool sameValue(const Variant& value, const QString& text) {
    if (value.isNullOrEmpty()) return false;
    if (value.isNumber()) {
        bool ok = false;
        const double wanted = text.toDouble(&ok);
        return ok && value.toDouble() == wanted;
    }
    return toQString(value.toString()) == text;
}
}  // namespace

// --- model -----------------------------------------------------------------

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The observer captures `this`, so it has to come off before the model goes.
DataGridModel::~DataGridModel() { setDataSet(nullptr); }

// The data set is not owned; if it goes first, its Destroying event clears the pointer. The
// observer moves from the old data set to the new one inside the reset, together with the row
// count.
void DataGridModel::setDataSet(data::MemoryDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    beginResetModel();
    if (dataSet_) dataSet_->removeObserver(observerId_);
    dataSet_ = dataSet;
    observerId_ = 0;
    if (dataSet_) observerId_ = dataSet_->addObserver([this](data::DataSet&, DataSetEvent event) { onDataSetEvent(event); });
    rows_ = dataSet_ && dataSet_->active() ? dataSet_->recordCount() : 0;
    endResetModel();
    // Comes after the reset has ended, because it emits signals about the new rows. recNo() counts
    // from 1, and -1 stands for no current row.
    setCurrent(rows_ ? dataSet_->recNo() - 1 : -1);
}

void DataGridModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    // The sort entries are column indexes and would point at the wrong columns in the new list.
    // The order of the data set itself is left alone.
    sort_.clear();
    endResetModel();
}

// Makes one column for each field, in field order. Without an active data set the grid ends up
// with no columns.
void DataGridModel::bindAllFields() {
    std::vector<GridColumn> columns;
    if (dataSet_ && dataSet_->active())
        for (int i = 0; i < dataSet_->fieldCount(); ++i) {
            GridColumn& column = columns.emplace_back();
            column.field = i;
            column.caption = toQString(dataSet_->field(i).displayLabel());
        }
    setColumns(std::move(columns));
}

// The column must exist, as at() throws otherwise. Without rows there is no cell to announce.
void DataGridModel::setColumnField(int column, int field) {
    columns_.at(column).field = field;
    if (rows_) emit dataChanged(index(0, column), index(rows_ - 1, column));
}

void DataGridModel::setColumnCaption(int column, const QString& caption) {
    columns_.at(column).caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataGridModel::setColumnFilterMark(int column, const QString& mark) {
    columns_.at(column).filterMark = mark;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Changes only the marks in the titles; DataGridView::setSortColumns is what orders the data.
void DataGridModel::setSortColumns(std::vector<SortColumn> sort) {
    sort_ = std::move(sort);
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataGridModel::onDataSetEvent(DataSetEvent event) {
    switch (event) {
        case DataSetEvent::Opened:
        case DataSetEvent::Closed:
            beginResetModel();
            rows_ = dataSet_->active() ? dataSet_->recordCount() : 0;
            endResetModel();
            setCurrent(rows_ ? dataSet_->recNo() - 1 : -1);
            break;
        case DataSetEvent::DataChanged: refreshRows(); break;
        case DataSetEvent::Destroying:
            // The observer goes with the dataset; the grid shows nothing.
            beginResetModel();
            // Dropped without removeObserver, as the data set is already going. A later
            // setDataSet(nullptr), as in the destructor, then finds nothing to do.
            dataSet_ = nullptr;
            observerId_ = 0;
            rows_ = 0;
            endResetModel();
            break;
        case DataSetEvent::RowChanged:
        case DataSetEvent::StateChanged:
            // Moving to another record needs only a new current row. A different record count
            // means rows came or went, so the rows are refreshed as well.
            if (dataSet_->recordCount() != rows_) refreshRows();
            else setCurrent(rows_ ? dataSet_->recNo() - 1 : -1);
            break;
    }
}

// Picks the smallest announcement that fits: rows added at the end, a full reset when the count
// changed in another way, or a repaint of all cells when it stayed the same. A reset makes the
// view lose its current cell, so appending avoids it.
void DataGridModel::refreshRows() {
    const int count = dataSet_->active() ? dataSet_->recordCount() : 0;
    // Growth is taken as a new packet only when rows were already shown, packets are in use and no
    // filter is on; otherwise the new rows might stand anywhere. Going from 100 rows to 150
    // inserts rows 100 to 149.
    if (count > rows_ && rows_ > 0 && dataSet_->packetRecords() >= 0 && !dataSet_->filtered()) {
        // Another packet arrived: the rows already shown stay as they are.
        beginInsertRows({}, rows_, count - 1);
        // Set between the begin and end calls, as Qt requires: rowCount() must give the new number
        // by the time endInsertRows tells the view.
        rows_ = count;
        endInsertRows();
    } else if (count != rows_) {
        beginResetModel();
        rows_ = count;
        endResetModel();
    } else if (rows_ && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
    setCurrent(rows_ ? dataSet_->recNo() - 1 : -1);
}

void DataGridModel::setCurrent(int row) {
    const int old = currentRow_;
    currentRow_ = row;
    // The old row may lie past the end after the rows shrank, so both rows are checked against the
    // present count.
    if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
    // Emitted even for an unchanged row, because followDataSet also repaints the cells, whose
    // colours depend on the current row.
    emit currentRecordChanged(row);
}

// A column without a field, or with one the data set does not have, shows empty text. The row is
// checked against rows_, the count the view has been told.
QString DataGridModel::cellText(int row, int column) const {
    const GridColumn& c = columns_.at(column);
    if (!dataSet_ || !dataSet_->active() || c.field < 0 || c.field >= dataSet_->fieldCount() || row >= rows_) return {};
    return toQString(dataSet_->valueAt(row, c.field).toString());
}

bool DataGridModel::checked(int row, int column) const {
    const GridColumn& c = columns_.at(column);
    if (!dataSet_ || c.field < 0 || c.field >= dataSet_->fieldCount()) return false;
    return sameValue(dataSet_->valueAt(row, c.field), c.checkedValue);
}

// A valid parent is a cell, and cells of a table have no children.
int DataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const GridColumn& c = columns_.at(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // A check-box cell gives no text, so the field's raw value does not appear beside the
            // box.
            if (c.checkBox) return {};
            return cellText(index.row(), index.column());
        case Qt::CheckStateRole:
            if (!c.checkBox) return {};
            return checked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
        default: return {};
    }
}

// Takes check-box changes only. The record is made current, edited and posted in one go, so a
// click is stored without a further step.
bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !dataSet_) return false;
    const GridColumn& c = columns_.at(index.column());
    if (!c.checkBox || c.field < 0) return false;
    const bool on = value.toInt() == Qt::Checked;
    // Must come before edit(), which works on the current record.
    dataSet_->setRecNo(index.row() + 1);
    dataSet_->edit();
    const QString text = on ? c.checkedValue : c.uncheckedValue;
    // A configured text that reads as a number is stored as one: "1" becomes 1.0, while "S" stays
    // text. sameValue reads both back accordingly.
    bool number = false;
    const double asNumber = text.toDouble(&number);
    dataSet_->field(c.field).setValue(number ? Variant(asNumber) : Variant(text.toStdString()));
    dataSet_->post();
    return true;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The row header holds no numbers, only an arrow at the current record; setCurrent
        // announces the old and the new row so that it moves.
        if (role == Qt::DisplayRole) return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
        if (role == Qt::BackgroundRole && section == currentRow_) return QColor(207, 207, 158);
        return {};
    }
    if (section < 0 || section >= columnCount()) return {};
    const GridColumn& c = columns_[section];
    if (role == Qt::TextAlignmentRole) return static_cast<int>(c.headerAlignment);
    if (role != Qt::DisplayRole) return {};
    // The filter mark stands before the sort mark: a caption "City" filtered on Rome and sorted
    // ascending reads "City = Rome ▲".
    QString caption = c.caption + c.filterMark;
    for (size_t i = 0; i < sort_.size(); ++i) {
        if (sort_[i].column != section) continue;
        caption += sort_[i].descending ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25B2");
        // With several sort columns the number gives the place in the order, counted from 1, so
        // the second one, ascending, ends in "▲2".
        if (sort_.size() > 1) caption += QString::number(i + 1);
    }
    return caption;
}

// No cell is marked editable, so check boxes are the one way to change a value through the model.
Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columns_.at(index.column()).checkBox) f |= Qt::ItemIsUserCheckable;
    return f;
}

// The view asks this as it nears the last row; with a true answer it calls fetchMore.
bool DataGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && dataSet_ && dataSet_->active() && !dataSet_->allFetched();
}

void DataGridModel::fetchMore(const QModelIndex& parent) {
    // No rows are inserted here. They enter the model in refreshRows, once the data set reports
    // them.
    if (canFetchMore(parent)) dataSet_->getNextPacket();
}

// --- painting --------------------------------------------------------------

class DataGridView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DataGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CellStyle style = grid_->cellStyle(index.row(), index.column());
        // The option comes in const, so a copy is filled with the cell's text and check state and
        // then changed.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Our colours replace the style's selection look.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        // The background is painted first and the item's own brush emptied after it, so the style
        // draws text and box over our colour.
        if (style.background.isValid()) painter->fillRect(opt.rect, style.background);
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, style.text);
        opt.font.setBold(style.bold);
        QStyle* s = opt.widget ? opt.widget->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // A click anywhere in a check-box cell toggles it.
        if (index.flags() & Qt::ItemIsUserCheckable) {
            const bool release = event->type() == QEvent::MouseButtonRelease;
            const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
            if (release || space) {
                // The new state is the opposite of what the model shows now, and setData writes it
                // through to the data set.
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            // Press and double click stop here without effect; the release is what toggles.
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return false;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    DataGridView* grid_;
};

// The footer row: one empty or captioned box under each visible column.
class DataGridView::Footer : public QWidget {
public:
    explicit Footer(DataGridView* grid) : QWidget(grid), grid_(grid) {
        // Reads the row height from the table, so the table must exist with its section size set
        // before the footer is built.
        setFixedHeight(grid->table()->verticalHeader()->defaultSectionSize() + 2);
    }
    // Indexed by logical column, as in the model. It may be shorter than the number of columns;
    // those beyond it get an empty box.
    std::vector<QString> texts;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView* h = grid_->table()->horizontalHeader();
        // Section positions are counted from the right edge of the row header, while the footer
        // begins at the grid's left edge.
        const int offset = grid_->table()->verticalHeader()->isVisible() ? grid_->table()->verticalHeader()->width() : 0;
        p.setPen(palette().color(QPalette::Mid));
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            // The viewport position already takes in scrolling and moved columns, which is why the
            // footer is repainted on both.
            const QRect box(offset + h->sectionViewportPosition(i) + 1, 1, h->sectionSize(i) - 2, height() - 3);
            p.drawRect(box);
            if (i < static_cast<int>(texts.size()) && !texts[i].isEmpty()) {
                p.setPen(palette().color(QPalette::WindowText));
                p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, texts[i]);
                p.setPen(palette().color(QPalette::Mid));
            }
        }
    }

private:
    DataGridView* grid_;
};

// --- view ------------------------------------------------------------------

DataGridView::DataGridView(QWidget* parent) : QWidget(parent) {
    table_ = new QTableView(this);
    model_ = new DataGridModel(this);
    table_->setModel(model_);
    table_->setItemDelegate(new Delegate(this));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell editors open; check boxes are handled in the delegate's editorEvent instead.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->setFixedWidth(14);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->installEventFilter(this);

    footer_ = new Footer(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);
    layout->addWidget(footer_);

    auto repaintFooter = [this] { footer_->update(); };
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(table_->horizontalHeader(), &QHeaderView::sectionMoved, footer_, repaintFooter);
    // The header sends this signal only under the custom menu policy, which setColumnFiltering
    // switches on and off.
    connect(table_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &DataGridView::offerColumnFilter);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // resizeSection sends the same signal again, now with the minimum, and the test then ends
        // it. A width of 0 is let through, as that is what hiding a column reports.
        if (width > 0 && width < minimumWidth(column)) table_->horizontalHeader()->resizeSection(column, minimumWidth(column));
    });
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(model_, &QAbstractItemModel::modelReset, footer_, repaintFooter);
    // Automatic widths follow the rows the grid holds.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGridView::shareWidthLater);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGridView::shareWidthLater);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DataGridView::shareWidthLater);
    // Watched apart from the table because the viewport also changes when a scroll bar comes or
    // goes, and column widths are shared over the viewport.
    table_->viewport()->installEventFilter(this);

    // sectionClicked does not carry the modifier keys, so they are read as the click arrives.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { clickTitle(column, QGuiApplication::keyboardModifiers()); });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double clicks on a check-box cell are kept back, as clicks there are for toggling.
        if (!(index.flags() & Qt::ItemIsUserCheckable)) emit rowDoubleClicked(index.row());
    });
    connect(model_, &DataGridModel::currentRecordChanged, this, &DataGridView::followDataSet);
    // A reset clears the table's current cell. It is set again from the model here, which also
    // covers resets such as setColumns that report no new record.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { followDataSet(model_->currentRow()); });
    // The selection model was created by setModel above; giving the table another model would
    // replace it and lose this connection.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onViewCurrentChanged(current); });
}

DataGridView::~DataGridView() {
    // The children outlive this part of the object; they must not call back into it.
    table_->selectionModel()->disconnect(this);
    model_->disconnect(this);
    // Takes the observer off the data set now, while the model itself is deleted later with the
    // other children.
    model_->setDataSet(nullptr);
}

// Brings the table to the data set's record. Setting the current index makes the selection model
// report a change, and syncing_ keeps onViewCurrentChanged from sending it back to the data set.
void DataGridView::followDataSet(int row) {
    if (syncing_) return;
    syncing_ = true;
    if (row < 0) {
        table_->selectionModel()->clearCurrentIndex();
    } else if (table_->currentIndex().row() != row || table_->isColumnHidden(table_->currentIndex().column())) {
        // Stays in the user's column while that is shown, so a record change does not move the
        // cell sideways.
        table_->selectionModel()->setCurrentIndex(model_->index(row, shownColumn(table_->currentIndex().column())),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing_ = false;
    table_->viewport()->update();
}

// The way from the table to the data set. setRecNo raises events that end in followDataSet, which
// syncing_ holds back as the table is already on that row.
void DataGridView::onViewCurrentChanged(const QModelIndex& current) {
    if (syncing_ || !current.isValid() || !dataSet() || !dataSet()->active()) return;
    if (current.row() == model_->currentRow()) return;
    syncing_ = true;
    // syncing_ has to be cleared when setRecNo throws too; left on, it would make this method and
    // followDataSet return at once from then on.
    try {
        dataSet()->setRecNo(current.row() + 1);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
    table_->viewport()->update();
}

// Changes only the table's selection; the data set follows through onViewCurrentChanged. Rows out
// of range are ignored.
void DataGridView::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    table_->selectionModel()->setCurrentIndex(model_->index(row, shownColumn(table_->currentIndex().column())),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool DataGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::Resize) footer_->update();
    if (watched == table_->viewport() && event->type() == QEvent::Resize) shareWidthLater();
    return QWidget::eventFilter(watched, event);
}

// A plain click sorts by this column alone, Shift adds the column or turns its direction, and Ctrl
// takes it out. The change is made on a copy and applied by setSortColumns.
void DataGridView::clickTitle(int column, Qt::KeyboardModifiers modifiers) {
    if (!sortingEnabled_ || column < 0 || column >= model_->columnCount()) return;
    std::vector<SortColumn> sort = model_->sortColumns();
    auto it = std::find_if(sort.begin(), sort.end(), [column](const SortColumn& s) { return s.column == column; });
    if (modifiers & Qt::ControlModifier) {
        if (it == sort.end()) return;
        sort.erase(it);
    } else if (modifiers & Qt::ShiftModifier) {
        if (it != sort.end()) it->descending = !it->descending;
        else sort.push_back({column, false});
    } else {
        // Only a column that is alone and ascending turns descending: clicks on column 2 give
        // ascending, descending, ascending, and a click on column 5 then starts ascending. Worked
        // out before `sort` is replaced, as `it` points into it.
        const bool soleAscending = sort.size() == 1 && it != sort.end() && !it->descending;
        sort = {{column, soleAscending}};
    }
    setSortColumns(std::move(sort));
}

// With local sorting the data set is ordered by field name. Without it only the title marks
// change, and sortingChanged leaves the ordering to whoever listens.
void DataGridView::setSortColumns(std::vector<SortColumn> sort) {
    if (localSorting_ && dataSet() && dataSet()->active()) {
        std::vector<data::SortKey> keys;
        for (const SortColumn& s : sort) {
            const int field = model_->columns().at(s.column).field;
            // A column without a field gives no key, though its title still gets the mark.
            if (field >= 0) keys.push_back({dataSet()->field(field).name(), s.descending});
        }
        dataSet()->setOrder(std::move(keys));
    }
    model_->setSortColumns(std::move(sort));
    emit sortingChanged();
}

void DataGridView::setFooterVisible(bool visible) { footer_->setVisible(visible); }
// isVisible() would be false until the window is shown; isHidden() tells only whether the footer
// was switched off.
bool DataGridView::footerVisible() const { return !footer_->isHidden(); }

void DataGridView::setFooterText(int column, const QString& text) {
    if (column < 0) return;
    // Grows as needed, so texts may be set before the columns exist.
    if (static_cast<int>(footer_->texts.size()) <= column) footer_->texts.resize(column + 1);
    footer_->texts[column] = text;
    footer_->update();
}

void DataGridView::setAutoWidth(bool on) {
    autoWidth_ = on;
    if (on) shareWidth();
}

void DataGridView::setColumnHidden(int column, bool hidden) {
    table_->setColumnHidden(column, hidden);
    // The keys move the current cell from a shown column only (Down did nothing from a hidden one).
    const QModelIndex current = table_->currentIndex();
    // followDataSet sees that the current cell's column is hidden and moves it to a shown one in
    // the same row.
    if (hidden && current.isValid() && current.column() == column) followDataSet(current.row());
    shareWidthLater();
}

// Returns the preferred column if it is shown, else the leftmost shown one. With all columns
// hidden it returns the preferred one, or 0 when that is -1 because there was no current cell.
int DataGridView::shownColumn(int preferred) const {
    if (preferred >= 0 && preferred < model_->columnCount() && !table_->isColumnHidden(preferred)) return preferred;
    const QHeaderView* header = table_->horizontalHeader();
    // Goes by visual position, since moved columns stand in another order than their logical
    // indexes.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!table_->isColumnHidden(column)) return column;
    }
    return std::max(preferred, 0);
}

// Several changes in a row lead to a single run, made once control is back in the event loop.
// Queued on `this`, so it is dropped if the grid is destroyed first.
void DataGridView::shareWidthLater() {
    if (!autoWidth_ || sharePending_) return;
    sharePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so a change that comes during shareWidth can queue another
            // run.
            sharePending_ = false;
            shareWidth();
        },
        Qt::QueuedConnection);
}

void DataGridView::shareWidth() {
    if (!autoWidth_) return;
    QHeaderView* header = table_->horizontalHeader();
    // sizeHintForColumn is public in the base class but protected in QTableView, so it is called
    // through the base.
    const QAbstractItemView* view = table_;
    // What each shown column needs for its title and the rows it holds.
    std::vector<int> shown, needs;
    int needed = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (table_->isColumnHidden(c)) continue;
        const int need = std::max({view->sizeHintForColumn(c), header->sectionSizeHint(c), minimumWidth(c)});
        shown.push_back(c);
        needs.push_back(need);
        needed += need;
    }
    const int available = table_->viewport()->width();
    // Without shown columns, needs or a viewport width there is nothing to share, and the division
    // below would have no valid divisor.
    if (shown.empty() || needed <= 0 || available <= 0) return;
    // The view's width in proportion to the needs: spare room widens every
    // column, too little room narrows each alike.
    int given = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const bool last = i + 1 == shown.size();
        // The last column takes what rounding left over: needs of 100, 100 and 100 in a view of
        // 400 give 133, 133 and 134. The product is made in long long so that it cannot overflow
        // an int.
        const int width = last ? available - given : static_cast<int>(static_cast<long long>(needs[i]) * available / needed);
        // The minimum wins over the share, so in a very narrow view the columns may together be
        // wider than the viewport.
        header->resizeSection(shown[i], std::max(width, minimumWidth(shown[i])));
        given += width;
    }
}

void DataGridView::fitColumnsToContent() {
    // Switched off first, or a later shared width would undo the fitted ones; a run already queued
    // then returns without effect.
    autoWidth_ = false;
    table_->resizeColumnsToContents();
}

void DataGridView::setGridMode(bool on) {
    if (dataSet()) dataSet()->setBufferOnly(on);
    // Measuring far-off rows would read them back into the buffer, and a row
    // before it runs the statement again: heights and widths (the view takes a
    // column's from rows beyond those on show by the horizontal header's
    // precision) are measured on the rows on show only.
    table_->verticalHeader()->setResizeContentsPrecision(on ? 0 : 1000);
    // For QHeaderView 0 means the visible rows only, and 1000 is its default, so switching the
    // mode off brings back the usual measuring.
    table_->horizontalHeader()->setResizeContentsPrecision(on ? 0 : 1000);
}

void DataGridView::setColumnFiltering(bool on) {
    columnFiltering_ = on;
    table_->horizontalHeader()->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // Without the menu the user could no longer take a filter off, so the filters go with it.
    if (!on) clearColumnFilters();
}

// No value removes the column's filter, whereas a null value is a filter of its own that asks for
// empty fields.
void DataGridView::setColumnFilter(int column, std::optional<data::Variant> value) {
    if (column < 0 || column >= model_->columnCount()) return;
    if (value) columnFilters_[column] = *value;
    else columnFilters_.erase(column);
    // A text of up to 16 characters is shown whole in the title; a longer one is cut to 15 and an
    // ellipsis, so it takes 16 as well.
    const QString shown = value ? QString::fromStdString(value->toString()) : QString();
    model_->setColumnFilterMark(
        column, value ? QStringLiteral(" = ") + (shown.size() > 16 ? shown.left(15) + QChar(0x2026) : shown) : QString());
    emit columnFiltersChanged();
}

void DataGridView::clearColumnFilters() {
    // Leaves without a signal when there is nothing to clear, so listeners do not filter again for
    // nothing.
    if (columnFilters_.empty()) return;
    // A filter may belong to a column that is gone since the columns were replaced, hence the
    // range check before its mark is cleared.
    for (const auto& [column, value] : columnFilters_)
        if (column < model_->columnCount()) model_->setColumnFilterMark(column, QString());
    columnFilters_.clear();
    emit columnFiltersChanged();
}

namespace {

// A value as the local filter reads it: numbers bare, texts quoted, quotes doubled.
std::string filterLiteral(const data::Variant& value) {
    // Decided by the value's type, not its look: a text "12" is quoted and a number 12 is not.
    const data::VarType type = value.type();
    if (type == data::VarType::Int32 || type == data::VarType::Int64 || type == data::VarType::Double ||
        type == data::VarType::Decimal)
        return value.toString();
    std::string text = value.toString(), out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// In double quotes a name may hold blanks or match a keyword. A quote within it is doubled, so a"b
// becomes "a""b".
std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Joins the filters with AND, as in "CITY" = 'Rome' AND "STATE" IS NULL. The result is empty
// without filters or an active data set, and columns without a valid field are left out.
std::string DataGridView::columnFilterExpression() const {
    std::string out;
    data::MemoryDataSet* data = dataSet();
    if (!data || !data->active()) return out;
    for (const auto& [column, value] : columnFilters_) {
        const int field = model_->columns().at(size_t(column)).field;
        if (field < 0 || field >= data->fieldCount()) continue;
        if (!out.empty()) out += " AND ";
        const std::string name = quotedName(data->field(field).name());
        // As in SQL, where = never matches a null, empty values are asked for with IS NULL.
        out += value.isNullOrEmpty() ? name + " IS NULL" : name + " = " + filterLiteral(value);
    }
    return out;
}

// Returns the column's different values in order, or none when the column has no valid field or
// the data set is not active.
std::vector<data::Variant> DataGridView::columnValues(int column) const {
    std::vector<data::Variant> values;
    data::MemoryDataSet* data = dataSet();
    const int field = column >= 0 && column < model_->columnCount() ? model_->columns().at(size_t(column)).field : -1;
    if (!data || !data->active() || field < 0 || field >= data->fieldCount()) return values;
    for (int row = 0; row < data->recordCount(); ++row) values.push_back(data->valueAt(row, field));
    std::sort(values.begin(), values.end(),
              [](const data::Variant& a, const data::Variant& b) { return data::compareValues(a, b) < 0; });
    // unique removes equal neighbours only, so it relies on the sort above and on the same
    // comparison.
    values.erase(std::unique(values.begin(), values.end(),
                             [](const data::Variant& a, const data::Variant& b) { return data::compareValues(a, b) == 0; }),
                 values.end());
    return values;
}

void DataGridView::offerColumnFilter(const QPoint& at) {
    const int column = table_->horizontalHeader()->logicalIndexAt(at);
    if (!columnFiltering_ || column < 0) return;
    // A long list is no use in a menu; the word search narrows those.
    constexpr size_t kMostValues = 200;
    std::vector<data::Variant> values = columnValues(column);
    // Cut after sorting, so the menu keeps the first 200 values in order.
    if (values.size() > kMostValues) values.resize(kMostValues);
    QMenu menu(this);
    menu.addAction(QStringLiteral("(Todos)"), this, [this, column] { setColumnFilter(column, std::nullopt); });
    menu.addSeparator();
    // Used only while the menu is being built; choosing an entry changes columnFilters_, and that
    // happens within exec().
    const auto current = columnFilters_.find(column);
    for (const data::Variant& value : values) {
        const QString text = value.isNullOrEmpty() ? QStringLiteral("(Vazio)") : QString::fromStdString(value.toString());
        QAction* item = menu.addAction(text, this, [this, column, value] { setColumnFilter(column, value); });
        item->setCheckable(true);
        item->setChecked(current != columnFilters_.end() && data::compareValues(current->second, value) == 0);
    }
    // exec() returns once the menu is closed, so the menu can live on the stack.
    menu.exec(table_->horizontalHeader()->mapToGlobal(at));
}

// The larger of the column's own minimum and the header's. An unknown column gets the header's.
int DataGridView::minimumWidth(int column) const {
    const auto& columns = model_->columns();
    const int own = column >= 0 && column < static_cast<int>(columns.size()) ? columns[size_t(column)].minWidth : 0;
    return std::max(own, table_->horizontalHeader()->minimumSectionSize());
}

// The current row's colours go before the alternate row colour, which falls on rows 1, 3, 5
// counted from 0 and only when one is set.
CellStyle DataGridView::cellStyle(int row, int column) const {
    CellStyle style;
    const bool current = row == model_->currentRow();
    style.text = palette().color(QPalette::Text);
    if (current) {
        style.background = selectionBackground_;
        style.text = selectionText_;
        style.bold = true;
    } else if (evenRowColor_.isValid() && row % 2 == 1) {
        style.background = evenRowColor_;
    }
    // Called last with the style already filled in, so the styler can override even the current
    // row's look.
    if (styler_) styler_(row, column, current, style);
    return style;
}

}  // namespace platform::ui
