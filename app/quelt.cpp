#include "app/quelt.h"

#include "framework/window_messages.h"
#include "ui/queltDlg.h"

const MessageMapEntry CQueltApp::messageEntries[] = {
    CommandEntry(kHelpCommand, &CQueltApp::OnHelp),
    MessageMapEnd(),
};

const MessageMap CQueltApp::messageMap = {&Application::messageMap, CQueltApp::messageEntries};

CQueltApp theApp;

CQueltApp::CQueltApp() = default;

CQueltApp::~CQueltApp() = default;

const MessageMap* CQueltApp::GetMessageMap() const
{
    return &messageMap;
}

bool CQueltApp::InitInstance()
{
    CQueltDlg dlg;
    m_mainWindow = &dlg;
    dlg.DoModal();
    // Nothing uses the main window once its dialog is gone.
    m_mainWindow = nullptr;
    // The dialog has closed: there is no message loop to run.
    return false;
}
