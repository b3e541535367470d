#pragma once

#include <string>

#include "framework/message_map.h"

class Dialog;

// The base of the process's one application object. Its constructor makes
// it the process's application, which the entry routine runs.
class Application : public CommandTarget {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const MessageMap* GetMessageMap() const override;

    // Called once by the entry routine; false ends the application without
    // a message loop.
    virtual bool InitInstance();

    // Loads an icon group of the module's resources once; the handle stays
    // valid until the process ends. Null when there is no such icon.
    IconHandle LoadIcon(int id) const;

    // The application's name: the module's internal name from its version
    // record.
    std::string Name() const;

    static Application* Instance();

    Dialog* MainWindow() const { return m_mainWindow; }

    // The default Help handler: there is no help content, so it shows
    // nothing.
    void OnHelp();

protected:
    Dialog* m_mainWindow = nullptr;

    static const MessageMap messageMap;
};
