#pragma once
#include "ui/NVLookAndFeel.h"

// The dialog look: every dialog window and plug-in editor window owns one.
// It differs from the main look in a few colours, in its title bars (black
// instead of maroon, softer window buttons) and in its labels (filled, framed,
// with rounded-off corners); menu bars, tooltips and window backgrounds keep
// the framework's standard drawing.
class NVSubLookAndFeel : public NVLookAndFeel
{
public:
    NVSubLookAndFeel();
};
