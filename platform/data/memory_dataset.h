#pragma once
// An in-memory copy of a query's rows: filled from its source query all at
// once or packet by packet, browsed in both directions, filtered and ordered
// locally, and editable in memory (nothing is written back to the server).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/filter.h"

namespace platform::data {

class Query;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // text starting with the value matches
};

struct SortKey {
    std::string field;
    bool descending = false;
};

class MemoryDataSet : public DataSet {
public:
    MemoryDataSet() = default;
    ~MemoryDataSet() override;

    // The query the rows come from (the provider's query). Not owned.
    void setSource(Query* source) { source_ = source; }
    Query* source() const { return source_; }
    // Rows per fetch; -1 (the default) fetches every row when opening.
    void setPacketRecords(int count) { packetRecords_ = count; }
    int packetRecords() const { return packetRecords_; }

    // Opens the source query when it is closed, takes its fields and the
    // first packet (or every row). Without a source, opens the fields given
    // to createDataSet with no rows.
    void open() override;
    void close() override;  // drops the rows; the source query is closed too
    // Fields for a dataset filled by appendRecord instead of a source.
    void createDataSet(std::vector<FieldDef> defs);
    void appendRecord(std::vector<Variant> values);  // one value per field

    // Grid mode, with packets: only a buffer of rows around those in use is
    // held (two packets, at least 512 rows), however far the rows are
    // scrolled; a row before the buffer runs the statement again up to it.
    // What needs every row (fetchAll, last, an order, a filter, locate) ends
    // it. Off by default; set before opening.
    void setBufferOnly(bool on) { bufferOnly_ = on; }
    bool buffering() const { return bufferOnly_ && source_ && packetRecords_ > 0; }
    // Brings a row (0-based, as recNo - 1) into the buffer; false past the last row.
    bool holdRow(int row);
    // Rows held in memory now.
    int heldRows() const { return static_cast<int>(rows_.size()); }

    // Fetches the next packet from the source; returns how many rows came.
    int getNextPacket();
    bool allFetched() const { return allFetched_; }
    void fetchAll();

    // Navigation over the visible rows (after filter and order). Moving past
    // the last fetched row fetches the next packet.
    bool eof() const override { return eof_; }
    bool bof() const override { return bof_; }
    bool isEmpty() const override { return buffering() ? seen_ == 0 : view_.empty(); }
    void first() override;
    void next() override;
    void prior();
    void last();               // fetches every row
    int moveBy(int distance);  // returns the distance moved
    int recNo() const override;
    void setRecNo(int recNo);  // 1-based, clamped
    int recordCount() const { return buffering() ? seen_ : static_cast<int>(view_.size()); }

    // Any visible row without moving the cursor (row 0-based, as recNo - 1).
    const Variant& valueAt(int row, int fieldIndex) const;

    // Local filter; see filter.h for the expression. Switching it on with an
    // expression that cannot be read throws FilterError and leaves it off.
    const std::string& filter() const { return filterText_; }
    void setFilter(std::string text);
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);

    // Ordering: one or more fields, each ascending or descending. An empty
    // list gives back the fetch order. Setting an order fetches every row.
    void setOrder(std::vector<SortKey> keys);
    const std::vector<SortKey>& order() const { return order_; }
    // "A;B" style list, all ascending.
    void setIndexFieldNames(std::string_view names);

    // On the current order, moves to the first row whose key fields are equal
    // to `keys` or, failing that, the first greater one; the last row when
    // every row is smaller. Needs an order (DataSetError otherwise).
    void findNearest(const std::vector<Variant>& keys);
    // Like findNearest, but moves only on an exact match.
    bool findKey(const std::vector<Variant>& keys);

    // Moves to the first visible row whose field equals `value`; false and no move otherwise.
    bool locate(std::string_view field, const Variant& value, LocateOptions options = {});

    // Edit the current row in memory, or add one (append: a new row of Nulls,
    // kept by post, dropped by cancel). Moving to another row posts first.
    void edit() override;
    void append() override;
    void post() override;
    void cancel() override;

private:
    void fieldChanging(Field& field) override;
    int fetchPacketRaw();
    void compileFilter();
    void applyFilter();
    void resolveOrder();
    int lowerBound(const std::vector<Variant>& keys) const;
    void rebuildView(std::optional<int> keepRow);
    bool rowVisible(int row) const;
    void moveTo(int viewIndex);
    void syncFields();
    bool fetchMoreForward();
    void autoPost();
    int compareRows(int a, int b) const;
    int compareKey(int row, const std::vector<Variant>& keys) const;
    // Grid mode: appends a packet at the source's row, dropping rows from the front beyond the buffer.
    int fetchIntoBuffer(int count);
    void bufferMoved();
    void moveToRow(int row);
    void endBuffering();
    void bofEofAfterStep(bool moved, bool backward = false);

    Query* source_ = nullptr;
    int packetRecords_ = -1;
    bool allFetched_ = true;
    std::vector<FieldDef> createdDefs_;
    std::vector<std::vector<Variant>> rows_;  // fetch order
    std::vector<int> view_;                   // rows_ indices, filtered and ordered
    int current_ = 0;                         // index into view_
    bool eof_ = true;
    bool bof_ = true;
    std::string filterText_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;
    std::vector<SortKey> order_;
    std::vector<int> orderFields_;
    // Grid mode: rows_ holds the buffer, view_ runs over it.
    bool bufferOnly_ = false;
    int base_ = 0;        // the row number (0-based) of rows_[0]
    int seen_ = 0;        // rows known to exist so far
    int sourceAt_ = 0;    // the row the source query stands on
    int currentRow_ = 0;  // the current row, 0-based, wherever the buffer is
};

}  // namespace platform::data
