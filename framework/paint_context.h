#pragma once

#include <cstdint>
#include <memory>

#include "framework/message_map.h"

class Dialog;

// Painting on a dialog's window for the length of one paint message.
class PaintContext {
public:
    explicit PaintContext(Dialog& dialog);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // Passed with the background message; FromDeviceHandle finds the
    // context again.
    std::uintptr_t DeviceHandle() const;
    static PaintContext* FromDeviceHandle(std::uintptr_t handle);

    // Draws the icon at the standard icon size with its top-left corner at
    // (x, y).
    void DrawIcon(int x, int y, IconHandle icon);
    void FillBackground();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The platform's measures by index: kIconWidthMetric, kIconHeightMetric.
int GetSystemMetric(int index);
