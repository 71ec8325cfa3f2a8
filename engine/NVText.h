#pragma once
#include "persist/RWCString.h"

#include <juce_core/juce_core.h>

#include <string>

// Conversions between the program's text types. The model keeps its texts as
// UTF-8 bytes (RWCString, std::string); the engine and the interface use
// juce::String.
namespace NVText
{
    inline juce::String fromModel(const RWCString& s)
    {
        return juce::String::fromUTF8(s.data(), (int) s.length());
    }
    inline juce::String fromModel(const std::string& s)
    {
        return juce::String::fromUTF8(s.data(), (int) s.size());
    }
    inline RWCString toModel(const juce::String& s)
    {
        return RWCString(s.toStdString());
    }
    inline std::string toPath(const juce::String& s)
    {
        return s.toStdString();
    }
}
