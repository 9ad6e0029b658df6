/*
 * Runs MemoryDataSet against a scripted server: a Query supplies rows in packets, and the data set
 * keeps them and shows them through a filter and an order. The tests follow that path from
 * fetching to navigation, filtering, sorting and searching, then editing, where a posted row may
 * move or leave the view. Position matters throughout, because moving posts a pending change and
 * can fetch more rows. Some tests build their rows in memory with createDataSet() and need no
 * query at all.
 */
#include <gtest/gtest.h>

#include "fake_driver.h"
#include "platform/data/memory_dataset.h"
#include "platform/data/query.h"

using namespace platform::data;

namespace {

// Gives each test ten products behind a closed data set, so packet size and filter can be set
// before opening. The members are declared in order of use: q works on conn and cds on q, and
// destruction runs the other way round.
class MemoryDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = fake::install("FakeMem");
        // PESO is declared with 3 decimals and so becomes a Float field, while CODIGO, at 4
        // digits, becomes a SmallInt.
        fake::Result r{{fake::num("CODIGO", 4, 0), fake::text("DESCRICAO", 40), fake::num("PESO", 12, 3)}, {}};
        // Codes 1..10, descriptions in reverse alphabetical order, weights with a null.
        const char* names[] = {"Picanha", "Maminha", "Fraldinha", "Cupim", "Contra-filé",
                               "Alcatra", "Acém",    "Patinho",   "Miolo", "Lagarto"};
        // Weights are 1.5 times the index: code 1 weighs 0, code 2 weighs 1.5 and code 10 weighs
        // 13.5. Code 5, at index 4, has the null.
        for (int i = 0; i < 10; ++i)
            r.rows.push_back({Variant(i + 1), Variant(names[i]), i == 4 ? Variant::null() : Variant(i * 1.5)});
        // The key must be the same text as the query's SQL, since the fake server compares it
        // exactly.
        server->results["select * from produto"] = r;
        q.setSql("select * from produto");
        cds.setSource(&q);
    }

    // Returns the codes in the order the view shows them, under the current filter and sort. It
    // walks to the end, so it fetches any remaining packets and loses the position; check recNo()
    // before calling it.
    std::vector<int> codes() {
        std::vector<int> out;
        for (cds.first(); !cds.eof(); cds.next()) out.push_back(cds.fieldByName("codigo").asInteger());
        return out;
    }

    std::shared_ptr<fake::Server> server;
    Connection conn{"FakeMem"};
    Query q{&conn};
    MemoryDataSet cds;
};

TEST_F(MemoryDataSetTest, AllRowsAndNavigation) {
    cds.open();
    EXPECT_EQ(cds.recordCount(), 10);
    EXPECT_TRUE(cds.allFetched());
    EXPECT_TRUE(cds.bof());
    EXPECT_EQ(cds.recNo(), 1);
    cds.last();
    // last() reports eof at once, yet the last row stays current and readable.
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 10);
    cds.prior();
    EXPECT_EQ(cds.recNo(), 9);
    // The result is the distance really moved: from row 9 only 8 steps lead back to row 1.
    EXPECT_EQ(cds.moveBy(-20), -8);
    EXPECT_TRUE(cds.bof());
    EXPECT_EQ(cds.moveBy(3), 3);
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 4);
    // From row 7, three of the four next() calls below reach rows 8, 9 and 10; the fourth only
    // raises eof, and recNo() stays at 10.
    cds.setRecNo(7);
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "Acém");
    EXPECT_EQ(cds.valueAt(0, 1).toString(), "Picanha");  // no move
    EXPECT_EQ(cds.recNo(), 7);
    cds.next();
    cds.next();
    cds.next();
    cds.next();
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.recNo(), 10);
}

TEST_F(MemoryDataSetTest, PacketsAreFetchedOnDemand) {
    cds.setPacketRecords(4);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_FALSE(cds.allFetched());
    // Five is the packet of 4 plus the single row read ahead; a higher count would mean rows were
    // pulled before they were needed.
    EXPECT_LE(server->rowsPulled, 5);  // the query may hold one row ahead
    cds.setRecNo(4);
    cds.next();  // past the packet: the next one arrives
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 5);
    EXPECT_EQ(cds.recordCount(), 8);
    // Two packets brought 8 of the 10 rows, so the third returns the 2 that are left, and a
    // further call returns 0 instead of failing.
    EXPECT_EQ(cds.getNextPacket(), 2);
    EXPECT_TRUE(cds.allFetched());
    EXPECT_EQ(cds.getNextPacket(), 0);
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(MemoryDataSetTest, LastFetchesEveryPacket) {
    cds.setPacketRecords(3);
    cds.open();
    // The end is unknown until the packets of 3, 3, 3 and 1 have been read, so last() has to fetch
    // them all.
    cds.last();
    EXPECT_EQ(cds.recordCount(), 10);
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 10);
}

TEST_F(MemoryDataSetTest, ReopenRunsTheStatementAgain) {
    cds.open();
    cds.close();
    // Closing the data set closes its source query too, which is why the second open must send the
    // statement again and the log shows it twice.
    EXPECT_FALSE(q.active());
    cds.open();
    EXPECT_EQ(cds.recordCount(), 10);
    EXPECT_EQ(std::count(server->log.begin(), server->log.end(), "open select * from produto"), 2);
}

TEST_F(MemoryDataSetTest, LocalFilterShowsMatchingRowsAndSwitchesOff) {
    cds.open();
    // Matches Picanha, Maminha, Fraldinha and Alcatra, the four names ending in a lower-case a.
    cds.setFilter("DESCRICAO LIKE '%a' ");
    cds.setFiltered(true);
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 6}));
    // While filtering is on, a new text takes effect immediately, without switching off and on.
    cds.setFilter("CODIGO = 7");
    EXPECT_EQ(codes(), (std::vector<int>{7}));
    cds.setFilter("");
    EXPECT_EQ(cds.recordCount(), 10);
    cds.setFilter("PESO IS NULL");
    EXPECT_EQ(codes(), (std::vector<int>{5}));
    cds.setFiltered(false);
    EXPECT_EQ(cds.recordCount(), 10);
}

TEST_F(MemoryDataSetTest, FilterThatCannotBeReadLeavesRowsUnfiltered) {
    cds.open();
    // Filtering is off, so the bad text is accepted here and refused only by setFiltered(true).
    cds.setFilter("CODIGO = abc");
    EXPECT_THROW(cds.setFiltered(true), FilterError);
    EXPECT_FALSE(cds.filtered());
    EXPECT_EQ(cds.recordCount(), 10);
    // A good filter, then a bad one while filtered: switched off as well.
    cds.setFilter("CODIGO = 2");
    cds.setFiltered(true);
    EXPECT_EQ(cds.recordCount(), 1);
    // With filtering on, the text is read straight away, so the error comes from setFilter()
    // itself. The view falls back to all ten rows and not to the earlier filter.
    EXPECT_THROW(cds.setFilter("CODIGO = 'x' "), FilterError);
    EXPECT_FALSE(cds.filtered());
    EXPECT_EQ(cds.recordCount(), 10);
}

TEST_F(MemoryDataSetTest, FilterSetBeforeOpeningAppliesToPacketsAsTheyCome) {
    cds.setPacketRecords(2);
    cds.setFilter("CODIGO >= 5");
    cds.setFiltered(true);
    // The packets holding 1 to 2 and 3 to 4 contain no match, so open() must keep fetching until
    // code 5 turns up, or the view would look empty.
    cds.open();
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 5);
    EXPECT_EQ(codes(), (std::vector<int>{5, 6, 7, 8, 9, 10}));
}

TEST_F(MemoryDataSetTest, OrderingByOneOrMoreFields) {
    cds.open();
    cds.setRecNo(3);  // Fraldinha stays current across the reorder
    cds.setIndexFieldNames("DESCRICAO");
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "Fraldinha");
    // Text orders byte by byte.
    EXPECT_EQ(codes(), (std::vector<int>{7, 6, 5, 4, 3, 10, 2, 9, 8, 1}));
    // The flag asks for descending order. Null ranks below the other values, so it comes first in
    // ascending order and last here.
    cds.setOrder({{"PESO", true}});
    EXPECT_EQ(codes(), (std::vector<int>{10, 9, 8, 7, 6, 4, 3, 2, 1, 5}));  // null last when descending
    // An empty order brings back the order in which rows were fetched.
    cds.setOrder({});
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // An unknown field is refused without losing the rows already loaded.
    EXPECT_THROW(cds.setIndexFieldNames("NOPE"), DataSetError);
    EXPECT_EQ(cds.recordCount(), 10);
}

TEST_F(MemoryDataSetTest, OrderedTiesKeepFetchOrder) {
    MemoryDataSet m;
    m.createDataSet({{"K", FieldType::Integer}, {"ID", FieldType::Integer}});
    // K is 0 for ids 2 and 4 and 1 for 1, 3 and 5, so within each K the ids must keep the order in
    // which they were appended.
    for (int id : {1, 2, 3, 4, 5}) m.appendRecord({Variant(id % 2), Variant(id)});
    m.setOrder({{"K", false}});
    std::vector<int> ids;
    for (m.first(); !m.eof(); m.next()) ids.push_back(m.fieldByName("ID").asInteger());
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST_F(MemoryDataSetTest, NearestKeyOnTheOrderedField) {
    cds.open();
    // A nearest search needs sorted rows, so it is refused until an order is set.
    EXPECT_THROW(cds.findNearest({Variant(3)}), DataSetError);  // no order yet
    cds.setIndexFieldNames("DESCRICAO");
    const struct {
        Variant key;
        const char* expected;
    } cases[] = {
        {Variant("Fraldinha"), "Fraldinha"}, {Variant("Fr"), "Fraldinha"}, {Variant("B"), "Contra-filé"}, {Variant("A"), "Acém"},
        {Variant("Zzz"), "Picanha"},
    };
    // A key that is absent lands on the first row above it: "B" gives Contra-filé. "Zzz" is beyond
    // the end, so the last row is taken.
    for (const auto& c : cases) {
        cds.findNearest({c.key});
        EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), c.expected) << c.key.toString();
    }
    cds.setIndexFieldNames("CODIGO");
    // The key is compared as the field's type, so the text "4" finds the number 4.
    cds.findNearest({Variant("4")});  // text key against a number field
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 4);
    EXPECT_TRUE(cds.findKey({Variant(9)}));
    EXPECT_EQ(cds.recNo(), 9);
    // Unlike findNearest(), a failed findKey() leaves the current row alone, so recNo() is still
    // 9.
    EXPECT_FALSE(cds.findKey({Variant(11)}));
    EXPECT_EQ(cds.recNo(), 9);
}

TEST_F(MemoryDataSetTest, LocateByValue) {
    cds.open();
    // Field names ignore case, and a floating-point 6.0 matches the whole number 6.
    EXPECT_TRUE(cds.locate("codigo", Variant(6.0)));
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "Alcatra");
    EXPECT_TRUE(cds.locate("DESCRICAO", Variant("MIOLO"), {.caseInsensitive = true}));
    EXPECT_EQ(cds.recNo(), 9);
    // A partial key matches the start of the text, so "Contra" finds Contra-filé.
    EXPECT_TRUE(cds.locate("DESCRICAO", Variant("Contra"), {.partialKey = true}));
    EXPECT_EQ(cds.recNo(), 5);
    // Locating null finds the row whose weight is null; it does not act as a missing key.
    EXPECT_TRUE(cds.locate("PESO", Variant::null()));
    EXPECT_EQ(cds.recNo(), 5);
    // Without the option the search respects case, and a miss keeps the position at row 5.
    EXPECT_FALSE(cds.locate("DESCRICAO", Variant("miolo")));
    EXPECT_EQ(cds.recNo(), 5);
    EXPECT_THROW(cds.locate("NOPE", Variant(1)), DataSetError);
}

TEST_F(MemoryDataSetTest, EditPostAndCancel) {
    cds.open();
    // A field may be written only between edit() or append() and post(); in browse state the
    // setter throws.
    EXPECT_THROW(cds.fieldByName("PESO").setAsFloat(1), DataSetError);  // not editing
    cds.setRecNo(2);
    cds.edit();
    cds.fieldByName("PESO").setAsFloat(99);
    EXPECT_EQ(cds.valueAt(1, 2).toDouble(), 99.0);  // views see the pending value
    cds.cancel();
    // Cancel restores the fetched weight, 1.5 for code 2.
    EXPECT_EQ(cds.fieldByName("PESO").asFloat(), 1.5);

    cds.edit();
    cds.fieldByName("PESO").setValue(Variant("42"));  // converted to the field's type
    cds.post();
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    // Leaves row 2 and comes back, so the value is read from the stored row and not from an edit
    // buffer.
    cds.first();
    cds.next();
    EXPECT_EQ(cds.fieldByName("PESO").value().type(), VarType::Double);
    EXPECT_EQ(cds.fieldByName("PESO").asFloat(), 42.0);

    // Moving away posts the pending edit.
    cds.edit();
    // next() posts the cleared weight, and prior() returns to the row to show that the null was
    // kept.
    cds.fieldByName("PESO").clear();
    cds.next();
    cds.prior();
    EXPECT_TRUE(cds.fieldByName("PESO").isNull());
}

TEST_F(MemoryDataSetTest, AppendPostsANewRowAndCancelDropsIt) {
    cds.open();
    cds.setRecNo(3);
    cds.append();
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    EXPECT_TRUE(cds.fieldByName("DESCRICAO").isNull());  // a new row starts empty
    cds.fieldByName("CODIGO").setAsInteger(11);
    // The unfinished row is dropped and the count stays at 10.
    cds.cancel();
    EXPECT_EQ(cds.recordCount(), 10);
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 3);  // back on the row it left

    cds.append();
    cds.fieldByName("CODIGO").setAsInteger(11);
    cds.fieldByName("DESCRICAO").setAsString("Costela");
    // The new row is the eleventh in fetch order, hence index 10 in valueAt(), whose indexes start
    // at 0.
    cds.first();  // moving posts, as for an edit
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.recordCount(), 11);
    EXPECT_EQ(cds.valueAt(10, 1).toString(), "Costela");

    // Posted into an ordered view, the new row sorts in and stays current.
    cds.setIndexFieldNames("DESCRICAO");
    cds.append();
    cds.fieldByName("DESCRICAO").setAsString("B");
    cds.post();
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "B");
    EXPECT_EQ(cds.recNo(), 3);  // after Acém and Alcatra
}

TEST_F(MemoryDataSetTest, ObserversHearTheDataSetGo) {
    std::vector<DataSetEvent> events;
    {
        MemoryDataSet m;
        m.addObserver([&](DataSet&, DataSetEvent e) { events.push_back(e); });
        // Muting the controls holds back change events, but Destroying must still arrive, since
        // observers have to let go of the data set.
        m.disableControls();  // even then
    }
    EXPECT_EQ(events, std::vector<DataSetEvent>{DataSetEvent::Destroying});
}

TEST_F(MemoryDataSetTest, PostedRowFollowsFilterAndOrder) {
    cds.open();
    cds.setIndexFieldNames("CODIGO");
    cds.setRecNo(2);
    cds.edit();
    // Code 2 becomes 20, above the highest code 10, so the posted row moves from second to tenth
    // place.
    cds.fieldByName("CODIGO").setAsInteger(20);
    cds.post();
    EXPECT_EQ(cds.recNo(), 10);  // now sorts last and stays current
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "Maminha");

    // Hides the row just set to 20, leaving nine.
    cds.setFilter("CODIGO < 20");
    cds.setFiltered(true);
    cds.setRecNo(1);
    cds.edit();
    // Setting code 1 to 30 takes the current row out of the filter. Eight rows remain, and the one
    // that followed it, code 3, becomes current.
    cds.fieldByName("CODIGO").setAsInteger(30);
    cds.post();
    EXPECT_EQ(cds.recordCount(), 8);
    EXPECT_EQ(cds.fieldByName("CODIGO").asInteger(), 3);
}

TEST_F(MemoryDataSetTest, ObserversFollowChangesUntilControlsAreDisabled) {
    cds.open();
    int dataChanged = 0, rowChanged = 0;
    cds.addObserver([&](DataSet&, DataSetEvent e) {
        dataChanged += e == DataSetEvent::DataChanged;
        rowChanged += e == DataSetEvent::RowChanged;
    });
    cds.next();
    EXPECT_EQ(rowChanged, 1);
    cds.setIndexFieldNames("DESCRICAO");
    EXPECT_EQ(dataChanged, 1);
    cds.disableControls();
    cds.next();
    cds.setOrder({});
    EXPECT_EQ(rowChanged, 1);
    EXPECT_EQ(dataChanged, 1);
    // Two changes were made while muted, a move and a reorder, yet observers get a single
    // DataChanged to catch up.
    cds.enableControls();
    EXPECT_EQ(dataChanged, 2);
}

TEST_F(MemoryDataSetTest, BuiltInMemoryWithoutASource) {
    MemoryDataSet m;
    // With neither a source nor a structure from createDataSet() there is nothing to open.
    EXPECT_THROW(m.open(), DataSetError);
    m.createDataSet({{"SEL", FieldType::Integer}, {"NOME", FieldType::String, 10}});
    EXPECT_TRUE(m.isEmpty());
    EXPECT_TRUE(m.eof());
    // An empty data set has no current row to edit.
    EXPECT_THROW(m.edit(), DataSetError);
    m.appendRecord({Variant(0), Variant("a")});
    // The 1.0 is converted to the field's own type, which is why the stored value reads back as
    // Int32.
    m.appendRecord({Variant(1.0), Variant("b")});
    EXPECT_EQ(m.recNo(), 2);  // the appended row is current
    EXPECT_EQ(m.fieldByName("SEL").value().type(), VarType::Int32);
    // A row needs a value for each of the two fields; a short one is refused, not padded with
    // nulls.
    EXPECT_THROW(m.appendRecord({Variant(1)}), DataSetError);
    // Invert every tick, as the multi-selection dialog does.
    for (m.first(); !m.eof(); m.next()) {
        // Each row is edited and posted before next(); posting leaves it current, so the loop
        // neither skips nor repeats rows.
        m.edit();
        m.fieldByName("SEL").setAsInteger(m.fieldByName("SEL").asInteger() == 0 ? 1 : 0);
        m.post();
    }
    EXPECT_EQ(m.valueAt(0, 0).toInt32(), 1);
    EXPECT_EQ(m.valueAt(1, 0).toInt32(), 0);
}

}  // namespace
