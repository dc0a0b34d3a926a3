#include "ThrownText.h"
#include "ModeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const ModeRecord kEmptyMode = {0, nullptr, 0, nullptr};
const ModeRecord kOtherMode = {0, nullptr, 0, nullptr};

std::string thrownText(const ModeTable& table, const std::string& name)
{
    return ThrownText([&] { table.Find(name); });
}
} // namespace

TEST(ModeTable, FindsInjectedRecordsByExactName)
{
    ModeTable table;
    table.Add("Mode_B", &kEmptyMode);
    table.Add("Mode_A", &kOtherMode);

    EXPECT_EQ(&table.Find("Mode_A"), &kOtherMode);
    EXPECT_EQ(&table.Find("Mode_B"), &kEmptyMode);
    EXPECT_EQ(thrownText(table, "mode_A"), "DEFFB9A3");
    EXPECT_EQ(thrownText(table, "Mode_C"), "DEFFB9A3");
}

TEST(ModeTable, RefusesAnEntryWithoutRecord)
{
    ModeTable table;
    table.Add("Mode_Null", nullptr);
    EXPECT_EQ(thrownText(table, "Mode_Null"), "DEFFB9A3");
}

TEST(ModeTable, AddReplacesAnEntryOfTheSameName)
{
    ModeTable table;
    table.Add("Mode_A", &kEmptyMode);
    table.Add("Mode_A", &kOtherMode);
    EXPECT_EQ(&table.Find("Mode_A"), &kOtherMode);
}

TEST(ModeTable, ListNamesAppendsInAscendingByteOrder)
{
    ModeTable table;
    for (const char* name : {"Mode_b", "Mode_B", "Mode_A_2", "Mode_A"})
        table.Add(name, &kEmptyMode);

    std::vector<std::string> names = {"kept", "also kept"};
    table.ListNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "also kept", "Mode_A", "Mode_A_2", "Mode_B", "Mode_b"}));

    std::vector<std::string> none;
    ModeTable().ListNames(none);
    EXPECT_TRUE(none.empty());
}
