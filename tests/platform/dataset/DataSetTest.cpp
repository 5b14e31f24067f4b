/*
 * Tests an in-memory table with a cursor, a pending record and links from master to detail. Table
 * supplies two fields and helpers, and LinkedTables chains three tables so that lots follow items
 * and items follow notes. Moving the cursor posts a pending record, so even a read through Shown
 * can change a table's state.
 */
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

namespace kmr::platform {
namespace {

// The references point to fields that AddField creates in the base, which is constructed before
// them.
class Table : public DataSet {
 public:
  explicit Table(std::string name) : DataSet(std::move(name)), key(AddField("key", 9)), text(AddField("text", 9)) {}

  // Leaves the record pending.
  void Add(std::string_view value) {
    Append();
    text.SetAsString(value);
  }

  // Moves the cursor: First posts a pending record, and the loop ends at Eof with the last record
  // still current.
  std::string Shown() {
    std::string texts;
    for (First(); !Eof(); Next()) texts += text.AsString();
    return texts;
  }

  Field& key;
  Field& text;
};

class LinkedTables : public testing::Test {
 protected:
  LinkedTables() {
    // The master's text is matched with the detail's key, and an appended detail takes its key
    // from there. The other spelling for lots shows that field names ignore case.
    items.LinkTo(notes, "text", "key");
    lots.LinkTo(items, "TEXT", "Key");
  }

  Table notes{"notes"};
  Table items{"items"};
  Table lots{"lots"};
};

TEST(DataSet, NextOnTheLastRecordSetsEofAndStaysThere) {
  Table table("t");
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.text.AsString(), "");

  table.Add("a");
  table.Add("b");
  // Adding "b" posted "a", while "b" itself is still pending and not counted until Shown calls
  // First.
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.Shown(), "ab");
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.text.AsString(), "b");
}

TEST(DataSet, ChangesNeedAPendingRecordAndCanBeCancelled) {
  Table table("t");
  table.Add("a");
  table.Post();
  EXPECT_THROW(table.text.SetAsString("x"), EDataSetError);
  EXPECT_THROW(table.Post(), EDataSetError);

  table.Edit();
  table.text.SetAsString("x");
  table.Cancel();
  table.Add("y");
  table.Cancel();
  EXPECT_EQ(table.text.AsString(), "a");

  table.Edit();
  table.key.SetAsString("1");
  // Append posts the open edit first, which is why the key reads 1 at the end.
  table.Append();
  EXPECT_TRUE(table.key.IsNull() && table.text.IsNull());
  EXPECT_EQ(table.Shown(), "a");
  table.First();
  EXPECT_EQ(table.key.AsInteger(), 1);
}

TEST(DataSet, ARefusedPostKeepsTheRecordPending) {
  Table table("t");
  table.BeforePost = [] { throw Exception("no"); };
  table.Add("a");
  EXPECT_THROW(table.First(), Exception);
  EXPECT_EQ(table.State(), TDataSetState::dsInsert);
  EXPECT_EQ(table.text.AsString(), "a");
}

TEST_F(LinkedTables, RefuseBadNamesAndCycles) {
  EXPECT_THROW(notes.AddField("KEY", 1), EDataSetError);
  EXPECT_THROW(notes.FieldByName("other"), EDataSetError);
  // Notes already lead to items and items to lots, so this link would close a circle.
  EXPECT_THROW(notes.LinkTo(lots, "text", "key"), EDataSetError);
}

TEST_F(LinkedTables, DetailsFollowTheirMasterTransitively) {
  notes.Add("1");
  items.Add("b");
  lots.Add("x");
  lots.Add("w");
  items.Add("a");
  lots.Add("y");
  notes.Add("2");
  EXPECT_TRUE(items.IsEmpty() && lots.Eof());
  items.Add("c");
  lots.Add("z");

  notes.First();
  EXPECT_EQ(lots.Shown(), "xw");
  EXPECT_EQ(items.Shown(), "ba");
  // Shown left items on its last record, "a", and lots followed to that item's only lot.
  EXPECT_EQ(lots.text.AsString(), "y");
  notes.First();
  EXPECT_EQ(lots.text.AsString(), "x") << "details rewind although the master stayed";
  notes.Next();
  EXPECT_EQ(items.RecordCount(), 1);
  EXPECT_EQ(lots.Shown(), "z");

  lots.Unlink();
  // Without a master the filter is gone, and the lots of both notes appear in the order they were
  // added.
  EXPECT_EQ(lots.Shown(), "xwyz");
}

TEST_F(LinkedTables, ARecordGivenAnotherKeyMovesToThatMaster) {
  notes.Add("1");
  items.Add("a");
  items.Add("b");
  // Overrides the key copied from note 1 while "b" is pending. Shown then posts it, and it drops
  // out of note 1's items.
  items.key.SetAsString("2");
  EXPECT_EQ(items.Shown(), "a");
  items.Edit();
  items.key.SetAsString("2");
  EXPECT_EQ(items.Shown(), "");
  notes.Add("2");
  EXPECT_EQ(items.Shown(), "ab");
}

TEST_F(LinkedTables, CancellingOrEmptyingAMasterPostsNoDetail) {
  // The lot is still pending when its master goes, so an attempt to post it would call this
  // handler and fail the test.
  lots.BeforePost = [] { ADD_FAILURE(); };
  for (const auto drop : {&DataSet::Cancel, &DataSet::EmptyDataSet}) {
    notes.Add("1");
    items.Add("a");
    lots.Add("x");
    (notes.*drop)();
    EXPECT_TRUE(notes.IsEmpty() && items.IsEmpty() && lots.IsEmpty());
  }
}

}  // namespace
}  // namespace kmr::platform
