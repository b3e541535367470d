#include "framework/application.h"

#include "framework/resources.h"

namespace {

Application* g_application = nullptr;

const MessageMapEntry kApplicationEntries[] = {
    MessageMapEnd(),
};

}  // namespace

const MessageMap Application::messageMap = {&CommandTarget::messageMap, kApplicationEntries};

Application::Application()
{
    g_application = this;
}

Application::~Application()
{
    if (g_application == this) {
        g_application = nullptr;
    }
}

const MessageMap* Application::GetMessageMap() const
{
    return &messageMap;
}

bool Application::InitInstance()
{
    return false;
}

Application* Application::Instance()
{
    return g_application;
}

void Application::OnHelp() {}

std::string Application::Name() const
{
    if (const VersionRecord* record = FindVersionRecord()) {
        for (const VersionString& entry : record->strings) {
            if (entry.key == u"InternalName") {
                return ToUtf8(entry.value);
            }
        }
    }
    return {};
}
