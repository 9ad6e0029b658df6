#pragma once
// A data-aware grid over an in-memory dataset: one Qt model and one view, not
// a widget per cell. The grid follows the dataset's current row both ways,
// shows read-only columns (and optionally one editable check-box column),
// selects whole rows, tints alternate rows, paints a footer row, and sorts by
// clicked titles: click for one column, Shift+click to add a column, Ctrl+click
// to drop one. With local sorting on, the dataset is reordered in memory;
// either way sortingChanged tells the owner, which can order on the server
// instead. On a dataset that fetches in packets the model offers the next
// packet only when the view scrolls to the end (canFetchMore/fetchMore).

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/memory_dataset.h"

namespace platform::ui {

struct GridColumn {
    int field = -1;  // the dataset field shown; -1 for an unbound (empty) column
    QString caption;
    bool checkBox = false;  // the editable check box; writes checkedValue/uncheckedValue
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int minWidth = 0;    // pixels; neither the automatic widths nor the user go below it
    QString filterMark;  // shown after the title while the column filters the rows
};

struct SortColumn {
    int column = 0;  // grid column
    bool descending = false;
    bool operator==(const SortColumn&) const = default;
};

// Colours of one cell, as the grid would paint it; a styler may change them.
struct CellStyle {
    QColor background;
    QColor text;
    bool bold = false;
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    // Not owned; the dataset must outlive the model or be detached first.
    void setDataSet(data::MemoryDataSet* dataSet);
    data::MemoryDataSet* dataSet() const { return dataSet_; }

    // An explicit set of columns; bindAllFields makes one per field, titled by the field name.
    void setColumns(std::vector<GridColumn> columns);
    void bindAllFields();
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setColumnField(int column, int field);
    void setColumnCaption(int column, const QString& caption);
    void setColumnFilterMark(int column, const QString& mark);
    // Titles show the sort direction and, with several, the position.
    void setSortColumns(std::vector<SortColumn> sort);
    const std::vector<SortColumn>& sortColumns() const { return sort_; }

    // Text of one cell as the grid shows it.
    QString cellText(int row, int column) const;
    int currentRow() const { return currentRow_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The dataset's current row moved (0-based; -1 when there is none).
    void currentRecordChanged(int row);

private:
    void onDataSetEvent(data::DataSetEvent event);
    void refreshRows();
    void setCurrent(int row);
    bool checked(int row, int column) const;

    data::MemoryDataSet* dataSet_ = nullptr;
    int observerId_ = 0;
    std::vector<GridColumn> columns_;
    std::vector<SortColumn> sort_;
    int rows_ = 0;  // rows the view knows of; changes only inside begin/end pairs
    int currentRow_ = -1;
};

class DataGridView : public QWidget {
    Q_OBJECT
public:
    explicit DataGridView(QWidget* parent = nullptr);
    ~DataGridView() override;

    QTableView* table() const { return table_; }
    DataGridModel* model() const { return model_; }

    void setDataSet(data::MemoryDataSet* dataSet) { model_->setDataSet(dataSet); }
    data::MemoryDataSet* dataSet() const { return model_->dataSet(); }

    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const { return table_->isColumnHidden(column); }

    // Local sorting reorders the dataset in memory on title clicks; off, the
    // titles only record the sorting and sortingChanged lets the owner act.
    void setLocalSorting(bool on) { localSorting_ = on; }
    bool localSorting() const { return localSorting_; }
    void setSortingEnabled(bool on) { sortingEnabled_ = on; }
    // What a title click does, by modifiers (also for tests).
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setSortColumns(std::vector<SortColumn> sort);
    const std::vector<SortColumn>& sortColumns() const { return model_->sortColumns(); }

    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setFooterText(int column, const QString& text);

    // Automatic widths fill the view's width with the shown columns, each in
    // proportion to what its title and rows need, again whenever the rows or
    // the view's size change; off, each column keeps its own width
    // (fitColumnsToContent sets them).
    void setAutoWidth(bool on);
    bool autoWidth() const { return autoWidth_; }
    void fitColumnsToContent();

    // Buffered grid mode: the dataset holds only a buffer of rows around
    // those on show (MemoryDataSet::setBufferOnly) and column widths are
    // measured on the rows on show. Set before the dataset opens.
    void setGridMode(bool on);

    // Column filtering, for grids that hold every row: a right click on a
    // title offers the column's values; choosing one keeps the rows holding
    // it, "(Todos)" drops the column's filter. The owner applies
    // columnFilterExpression() to the dataset when columnFiltersChanged fires.
    void setColumnFiltering(bool on);
    bool columnFiltering() const { return columnFiltering_; }
    void setColumnFilter(int column, std::optional<data::Variant> value);
    void clearColumnFilters();
    const std::map<int, data::Variant>& columnFilters() const { return columnFilters_; }
    // The local filter for the chosen values: "\"F\" = 'x' AND \"G\" = 2"; empty when none.
    std::string columnFilterExpression() const;
    // The values a column's filter offers: those of the rows on show, each once, in order.
    std::vector<data::Variant> columnValues(int column) const;

    void setEvenRowColor(const QColor& color) { evenRowColor_ = color; }
    QColor evenRowColor() const { return evenRowColor_; }
    void setSelectionColors(const QColor& background, const QColor& text) {
        selectionBackground_ = background;
        selectionText_ = text;
    }
    // Called for every painted cell after the grid chose its colours.
    using CellStyler = std::function<void(int row, int column, bool current, CellStyle& style)>;
    void setCellStyler(CellStyler styler) { styler_ = std::move(styler); }
    // The colours a cell gets (what the painting uses).
    CellStyle cellStyle(int row, int column) const;

    int currentRow() const { return model_->currentRow(); }
    void setCurrentRow(int row);

signals:
    void sortingChanged();
    void rowDoubleClicked(int row);
    void columnFiltersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Delegate;
    class Footer;
    void followDataSet(int row);
    // `preferred` when it is a shown column, else the first shown column.
    int shownColumn(int preferred) const;
    void shareWidth();
    void shareWidthLater();
    void onViewCurrentChanged(const QModelIndex& current);
    int minimumWidth(int column) const;
    void offerColumnFilter(const QPoint& at);

    QTableView* table_;
    DataGridModel* model_;
    Footer* footer_;
    bool localSorting_ = true;
    bool sortingEnabled_ = true;
    bool autoWidth_ = false;
    bool sharePending_ = false;
    bool syncing_ = false;
    QColor evenRowColor_;
    QColor selectionBackground_{QColor(207, 207, 158)};
    QColor selectionText_{Qt::black};
    CellStyler styler_;
    bool columnFiltering_ = false;
    std::map<int, data::Variant> columnFilters_;
};

}  // namespace platform::ui
