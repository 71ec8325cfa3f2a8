#pragma once
#include "engine/NVManager.h"

// What the components of the arrangement view share.
namespace NVArrangement
{
    // Every track has a row of this height, its header beside it.
    constexpr int rowHeight = 51;
    // The ruler above the rows.
    constexpr int rulerHeight = 21;
    // The header column's width.
    constexpr int headerWidth = 175;
    // Loops are never made narrower than this by the mouse.
    constexpr int minimumLoopWidth = 20;

    inline NVManager& engine()
    {
        return *NVManager::getInstance();
    }
}
