#include <gtest/gtest.h>

#include <QApplication>

// The behaviour tests run inside the toolkit, on whatever platform plugin
// the environment names (offscreen in the test runs).
int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    QApplication toolkit(argc, argv);
    return RUN_ALL_TESTS();
}
