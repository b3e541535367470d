#include "framework/paint_context.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "framework/qt/dialog_window.h"
#include "framework/qt/icon_resource.h"
#include "framework/window_messages.h"

struct PaintContext::State {
    explicit State(QWidget* widget) : widget(widget), painter(widget) {}
    QWidget* widget;
    QPainter painter;
};

PaintContext::PaintContext(Dialog& dialog) : m_state(std::make_unique<State>(dialog.m_state->window.get())) {}

PaintContext::~PaintContext() = default;

std::uintptr_t PaintContext::DeviceHandle() const
{
    return reinterpret_cast<std::uintptr_t>(this);
}

PaintContext* PaintContext::FromDeviceHandle(std::uintptr_t handle)
{
    return reinterpret_cast<PaintContext*>(handle);
}

void PaintContext::DrawIcon(int x, int y, IconHandle icon)
{
    if (icon == nullptr || !m_state->painter.isActive()) {
        return;
    }
    m_state->painter.drawPixmap(x, y, icon->StandardPixmap());
}

void PaintContext::FillBackground()
{
    if (m_state->painter.isActive()) {
        m_state->painter.fillRect(m_state->widget->rect(), m_state->widget->palette().window());
    }
}

int GetSystemMetric(int index)
{
    switch (index) {
        case kIconWidthMetric:
        case kIconHeightMetric:
            return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
        default:
            return 0;
    }
}
