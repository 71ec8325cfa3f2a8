/*
 * Draws the master level as the full lit image with the top (70 - amplitude) rows covered by the
 * matching top slice of the unlit image, so the lit part grows upward; setAmplitude clamps to
 * 0..70 and repaints.
 */
#include "ui/main/NVGlobalMeter.h"

#include "ui/NVImages.h"

NVGlobalMeter::NVGlobalMeter()
    : lit(NVImages::get("vuStereofullMeterBig"))
    , unlit(NVImages::get("vuStereonoMeterBig"))
{
    setName("globalMeter");
    setSize(11, maxAmplitude);
}

void NVGlobalMeter::setAmplitude(int newAmplitude)
{
    amplitude = juce::jlimit(0, maxAmplitude, newAmplitude);
    repaint();
}

void NVGlobalMeter::paint(juce::Graphics& g)
{
    if (lit.isValid())
        g.drawImage(lit, 0, 0, 11, maxAmplitude, 0, 0, lit.getWidth(), lit.getHeight());
    // Example: amplitude 50 gives dark 20, so the unlit image covers rows 0..19 using the top
    // 20/70 of its source height.
    const int dark = maxAmplitude - amplitude;
    if (unlit.isValid() && dark > 0)
        g.drawImage(unlit, 0, 0, 11, dark, 0, 0, unlit.getWidth(), unlit.getHeight() * dark / maxAmplitude);
}
