/*
 * Builds the dialog look by giving the main look its dialog variant.
 */
#include "ui/NVSubLookAndFeel.h"

NVSubLookAndFeel::NVSubLookAndFeel()
    : NVLookAndFeel(Variant::dialog)
{
}
