/*
 * Manages loop files copied into a folder under names "RZ<number><ext>". A MIDI file may have a
 * quantized twin carrying "_quant" before its extension. Numbering looks at existing files and at
 * twins so that a new copy never reuses a taken number. The module also filters allowed types,
 * resolves a path to its twin when that exists, and checks that a loop's file is not used by
 * another loop. An optional converter, set once and shared, runs on every copied ".mid" file.
 */
#include "model/TWLoopFiles.h"

#include "model/TWSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
    // Empty until SetMIDIType0Converter is called; callers check it before use.
    TWLoopFiles::MIDIConverter g_Converter;

    std::string Lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    bool EndsWithIgnoringCase(const std::string& text, const char* suffix)
    {
        const std::string end(suffix);
        return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
    }

    // Used when no file matches, so an empty folder yields "RZ100000" plus the extension.
    constexpr unsigned long long kFirstNumber = 100000;
} // namespace

std::string TWLoopFiles::getNextAvailableBinaryName(const std::string& directory, const std::string& extension)
{
    std::error_code ec;
    // Errors are not reported; a folder that cannot be listed simply stops the scan.
    fs::create_directories(directory, ec);
    // The highest number, not the last name in order: "RZ1000000" sorts
    // before "RZ999999", and a name that is no number would restart the
    // count and overwrite a file.
    bool found = false;
    unsigned long long highest = 0;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        // The extension must match exactly, in case too; "RZ" plus the extension alone is not
        // enough.
        if (name.size() <= 2 + extension.size() || name.compare(0, 2, "RZ") != 0
            || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::string digits = name.substr(2, name.size() - 2 - extension.size());
        // A quantized twin "RZnnnnnn_quant" holds its number too: a new file
        // under that number would play the old twin.
        const std::string twin = "_quant";
        if (digits.size() > twin.size() && digits.compare(digits.size() - twin.size(), twin.size(), twin) == 0)
            digits.resize(digits.size() - twin.size());
        // At most 18 digits, so stoull cannot overflow: any 18-digit number is below 2^64.
        if (digits.empty() || digits.size() > 18
            || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const unsigned long long number = std::stoull(digits);
        if (!found || number > highest)
            highest = number;
        found = true;
    }
    // "RZ100004_quant.mid" yields 100004, so the next name is "RZ100005.mid".
    unsigned long long next = found ? highest + 1 : kFirstNumber;
    std::string name = "RZ" + std::to_string(next) + extension;
    auto taken = [&](const std::string& candidate)
    {
        const std::string stem = candidate.substr(0, candidate.size() - extension.size());
        return fs::exists(fs::path(directory) / candidate, ec)
               || fs::exists(fs::path(directory) / (stem + "_quant" + extension), ec);
    };
    // Steps on past numbers whose plain file or quantized twin already exists.
    while (taken(name))
        name = "RZ" + std::to_string(++next) + extension;
    return name;
}

std::string TWLoopFiles::dragBinaryFileCopy(const std::string& path)
{
    return dragBinaryFileCopy(path, GetSettings()->GetDefaultCompositionsTempPath());
}

std::string TWLoopFiles::dragBinaryFileCopy(const std::string& path, const std::string& tempFolder)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return std::string();
    const std::string extension = fs::path(path).extension().string();
    const std::string name = getNextAvailableBinaryName(tempFolder, extension);
    const fs::path target = fs::path(tempFolder) / name;
    // copy_options::none fails on an existing target. On any failure, whatever was written is
    // removed and the empty string returned.
    if (!fs::copy_file(path, target, fs::copy_options::none, ec) || ec)
    {
        fs::remove(target, ec);
        return std::string();
    }
    // The extension test ignores case. The answer is the bare name, not the full path.
    if (Lower(extension) == ".mid" && g_Converter)
        g_Converter(target.string());
    return name;
}

bool TWLoopFiles::allowFileType(const std::string& extension)
{
    const std::string e = Lower(extension);
    return e == ".mid" || e == ".wav" || e == ".aif" || e == ".aiff";
}

std::string TWLoopFiles::getQuantizedFilePath(const std::string& path)
{
    if (!EndsWithIgnoringCase(path, ".mid"))
        return std::string();
    // The dot is four characters from the end: "a/b.MID" gives "a/b_quant.MID". Other extensions
    // give "".
    const std::size_t dot = path.size() - 4;
    return path.substr(0, dot) + "_quant" + path.substr(dot);
}

std::string TWLoopFiles::getUnderlyingFilePath(const std::string& path)
{
    const std::string quantized = getQuantizedFilePath(path);
    std::error_code ec;
    // Falls back to the given path when there is no quantized twin on disk.
    return !quantized.empty() && fs::is_regular_file(quantized, ec) ? quantized : path;
}

bool TWLoopFiles::hasUniqueBinary(const std::vector<std::string>& loopPaths, int loopIndex, const std::string& path)
{
    const std::string wanted = Lower(path);
    // Paths are compared ignoring case, skipping the entry at loopIndex. An index outside the list
    // compares every entry.
    for (std::size_t i = 0; i < loopPaths.size(); ++i)
        if (static_cast<int>(i) != loopIndex && Lower(loopPaths[i]) == wanted)
            return false;
    return true;
}

void TWLoopFiles::SetMIDIType0Converter(MIDIConverter converter)
{
    g_Converter = std::move(converter);
}
