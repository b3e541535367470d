#include <gtest/gtest.h>

// The behaviour tests create their windows on the program's one thread, as
// the program itself does.
int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
