/*
 * Looks up PNG images compiled into the binary by name, adding the "_png" suffix when it is
 * missing, so "sliderVertical" is looked up as "sliderVertical_png". Images are decoded through
 * the framework's image cache. Image buttons are built from a spec of name, tooltip, bounds and
 * normal, hover and pressed images.
 */
#include "ui/NVImages.h"

#include "NVBinaryData.h"

namespace
{
    const void* findResource(const juce::String& name, int& size)
    {
        size = 0;
        const auto resourceName = name.endsWith("_png") ? name : name + "_png";
        return NVBinaryData::getNamedResource(resourceName.toRawUTF8(), size);
    }
}

namespace NVImages
{
    juce::Image get(const juce::String& name)
    {
        int size = 0;
        const void* data = findResource(name, size);
        // An unknown name gives a null image.
        if (data == nullptr || size <= 0)
            return {};
        // The framework's image cache keeps each decoded image for the whole run.
        return juce::ImageCache::getFromMemory(data, size);
    }

    bool exists(const juce::String& name)
    {
        int size = 0;
        return findResource(name, size) != nullptr;
    }
}

std::unique_ptr<juce::ImageButton> NVImages::makeButton(const ButtonSpec& spec)
{
    auto button = std::make_unique<juce::ImageButton>(spec.name);
    button->setTooltip(spec.tooltip);
    button->setImages(false, true, true, get(spec.normal), 1.0f, {}, get(spec.over), 1.0f, {}, get(spec.down), 1.0f, {},
                      0.0f);
    // Buttons never take keyboard focus.
    button->setWantsKeyboardFocus(false);
    button->setBounds(spec.bounds);
    return button;
}
