#include "model/ScanCursor.h"
#include "model/ScanDataTable.h"
#include "support/ModelFixture.h"

namespace {

class ScanCursor : public TModelFixture {
protected:
    void AddSheet(const QString& Key)
    {
        auto table = std::make_unique<TScanDataTable>();
        Project->ScanDataTables()->WriteValue(Key, table);
    }
};

} // namespace

TEST_F(ScanCursor, WalksTheSheetsAsTheyAreAtEachStep)
{
    AddSheet("S1");
    AddSheet("S2");
    TScanCursor cursor(Quorima);
    EXPECT_FALSE(cursor.OnKey());
    EXPECT_EQ(cursor.Current(), "");
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), "S1");
    AddSheet("S3"); // a scan during the run adds a sheet
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), "S2");
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), "S3");
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), "");
    AddSheet("S4");
    EXPECT_FALSE(cursor.MoveNext()); // once past the end, it stays there

    Quorima.SetProject(nullptr); // no project, no sheets
    TScanCursor orphan(Quorima);
    EXPECT_FALSE(orphan.MoveNext());
}
