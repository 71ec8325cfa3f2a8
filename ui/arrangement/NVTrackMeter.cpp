/*
 * Shows a level as the full lit image, with the unlit image drawn over the rows above the
 * amplitude; setAmplitude clamps the value and repaints only when it changes.
 */
#include "ui/arrangement/NVTrackMeter.h"

#include "ui/NVImages.h"

NVTrackMeter::NVTrackMeter()
    : lit(NVImages::get("vuoutlinefullMeter"))
    , unlit(NVImages::get("vuoutlinenoMeter"))
{
    setName("trackMeter");
    setInterceptsMouseClicks(false, false);
    // Eleven pixels wide, with one pixel row per amplitude step.
    setSize(11, maxAmplitude);
}

void NVTrackMeter::setAmplitude(int newAmplitude)
{
    newAmplitude = juce::jlimit(0, maxAmplitude, newAmplitude);
    if (newAmplitude == amplitude)
        return;
    amplitude = newAmplitude;
    repaint();
}

void NVTrackMeter::paint(juce::Graphics& g)
{
    if (lit.isValid())
        g.drawImage(lit, 0, 0, 11, maxAmplitude, 0, 0, lit.getWidth(), lit.getHeight());
    const int dark = maxAmplitude - amplitude;
    // Example: amplitude 30 leaves 12 dark rows, copied unscaled from the top 12 rows of the unlit
    // image.
    if (unlit.isValid() && dark > 0)
        g.drawImage(unlit, 0, 0, 11, dark, 0, 0, unlit.getWidth(), dark);
}
