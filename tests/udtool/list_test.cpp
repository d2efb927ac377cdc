// udtool list: the titles as the program lists them.
#include "support.h"

#include <gtest/gtest.h>

TEST(List, TitlesNumberedAsTheProgramLoadsThem)
{
    ScratchDir dir;
    writeFile("INVIO.DAT", seed("two-records.dat"));
    const ToolRun r = run("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\tUno\n1\tDue\n");
}
