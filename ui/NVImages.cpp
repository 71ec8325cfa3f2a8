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
