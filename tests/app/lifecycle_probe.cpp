// An application object run by the framework's real entry routine. It prints
// each step of its life, so that the test can check the order: constructed
// before the toolkit exists, InitInstance once with only the program's name
// given to the toolkit, no message loop after InitInstance returns false,
// destroyed after the entry routine has returned.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "framework/application.h"

namespace {

int g_initInstanceCalls = 0;

class ProbeApplication : public Application {
public:
    ProbeApplication()
    {
        Print(QCoreApplication::instance() == nullptr ? "constructed before the toolkit" : "too late");
    }
    ~ProbeApplication() override
    {
        Print(QCoreApplication::instance() == nullptr ? "destroyed after the entry routine" : "too early");
    }

    bool InitInstance() override
    {
        ++g_initInstanceCalls;
        std::printf("init-instance %d with %lld toolkit argument(s)\n", g_initInstanceCalls,
                    static_cast<long long>(QCoreApplication::arguments().size()));
        std::fflush(stdout);
        // Printed only if somebody ran a message loop after InitInstance.
        QTimer::singleShot(0, [] { Print("a message loop ran"); });
        return false;
    }

private:
    static void Print(const char* text)
    {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
};

ProbeApplication theProbe;

}  // namespace
