#pragma once

#include "framework/application.h"
#include "framework/message_map.h"

// The application: runs the converter window once, then ends.
class CQueltApp : public Application {
public:
    CQueltApp();
    ~CQueltApp() override;

    const MessageMap* GetMessageMap() const override;
    bool InitInstance() override;

protected:
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;
};

extern CQueltApp theApp;
