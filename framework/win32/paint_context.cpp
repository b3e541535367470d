#include "framework/paint_context.h"

#include "framework/win32/platform.h"

#include "framework/win32/dialog_state.h"

struct PaintContext::State {
    HWND window;
    PAINTSTRUCT paint;
    HDC device;
};

namespace {

PaintContext* g_current = nullptr;

}  // namespace

PaintContext::PaintContext(Dialog& dialog) : m_state(std::make_unique<State>())
{
    m_state->window = DialogAccess::StateOf(dialog).window;
    m_state->device = m_state->window != nullptr ? BeginPaint(m_state->window, &m_state->paint) : nullptr;
    g_current = this;
}

PaintContext::~PaintContext()
{
    if (m_state->device != nullptr) {
        EndPaint(m_state->window, &m_state->paint);
    }
    g_current = nullptr;
}

std::uintptr_t PaintContext::DeviceHandle() const
{
    return reinterpret_cast<std::uintptr_t>(m_state->device);
}

PaintContext* PaintContext::FromDeviceHandle(std::uintptr_t handle)
{
    return g_current != nullptr && g_current->DeviceHandle() == handle ? g_current : nullptr;
}

void PaintContext::DrawIcon(int x, int y, IconHandle icon)
{
    if (icon != nullptr && m_state->device != nullptr) {
        ::DrawIcon(m_state->device, x, y, icon->icon);
    }
}

void PaintContext::FillBackground()
{
    if (m_state->device != nullptr) {
        DefWindowProcW(m_state->window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_state->device), 0);
    }
}

int GetSystemMetric(int index)
{
    return GetSystemMetrics(index);
}
