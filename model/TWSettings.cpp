/*
 * Reads and writes the preferences file kept in the data folder. The file holds a version tag,
 * then fields in a fixed order, with groups added at "QN306" and "QN308". Loading keeps whatever
 * was read before a failure, then restores the built-in components list and points the library and
 * exported-files folders at subfolders of the data folder. Saving always writes the full newest
 * layout through TWReplaceFile. GetSettings answers the single instance used by the program.
 */
#include "model/TWSettings.h"

#include "model/LUAppFolders.h"
#include "model/TWFileWriting.h"
#include "model/TWPlaybackMgr.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWpfstream.h"

const char* const TWSettings::kDefaultComponentsList =
    "Tabla.qnb;Dholak.qnb;Manjeera.qnb;Dhol.qnb;Bells.qnb;Gunghroo.qnb;Duff.qnb;Duggis.qnb;"
    "Tambourines.qnb;Chimta.qnb;Tumbi.qnb;Mridangam.qnb;Ghatam.qnb;Tanpura.qnb;Bass.qnb;"
    "Guitar.qnb;Drums.qnb;General.qnb;";

TWPreferenceFields::TWPreferenceFields()
    : componentsList(TWSettings::kDefaultComponentsList)
{
}

namespace
{
    using TWStream::Read;
    using TWStream::ReadFlag;
    using TWStream::ReadTopLevelValue;
    using TWStream::WriteFlag;

    // Each read goes through the helpers, so a field whose read fails keeps its earlier or default
    // value.
    void ReadFields(RWvistream& s, TWPreferenceFields& f)
    {
        RWCollectableString tag;
        ReadTopLevelValue(s, tag);
        // A newer file is not read at all; a missing or empty file reads as an
        // empty tag and every read below fails.
        if (tag.compareTo(TWSettings::kVersionTag) > 0)
            return;
        // Tags compare as strings: "QN307" counts as since306 but not since308.
        const bool since306 = tag.compareTo("QN306") >= 0;
        const bool since308 = tag.compareTo("QN308") >= 0;

        for (auto& tempo : f.referenceTempos)
            ReadTopLevelValue(s, tempo);
        ReadFlag(s, f.firstFlag);
        Read(s, f.playbackQuality);
        ReadFlag(s, f.secondFlag);
        ReadTopLevelValue(s, f.exportedFilesFolder);
        RWCollectableString components; // read and not used: the default list stands
        ReadTopLevelValue(s, components);
        ReadTopLevelValue(s, f.libraryFolder);
        Read(s, f.intOne);
        Read(s, f.intTwo);
        ReadTopLevelValue(s, f.viewFraction);
        ReadTopLevelValue(s, f.notationFont);
        Read(s, f.notationFontSize);
        // Older files stop here, leaving the later fields as they were.
        if (!since306)
            return;
        Read(s, f.intThree);
        Read(s, f.trackVolume);
        ReadTopLevelValue(s, f.textFour);
        ReadFlag(s, f.thirdFlag);
        ReadFlag(s, f.alternateChannels);
        if (!since308)
            return;
        ReadFlag(s, f.fourthFlag);
        ReadTopLevelValue(s, f.secondFont);
        Read(s, f.secondFontSize);
        ReadFlag(s, f.fifthFlag);
        ReadTopLevelValue(s, f.instrumentText);
        ReadTopLevelValue(s, f.textSix);
        ReadTopLevelValue(s, f.textSeven);
        Read(s, f.intFour);
        Read(s, f.unsignedFive);
        ReadFlag(s, f.midiHeader);
        for (auto& part : f.partFiles)
            ReadTopLevelValue(s, part);
        ReadTopLevelValue(s, f.compositionFile);
    }

    // Writes every group whatever the tag, in the same order ReadFields reads them, so a change to
    // one must be mirrored in the other.
    void WriteFields(RWvostream& s, const TWPreferenceFields& f)
    {
        RWCollectableString(TWSettings::kVersionTag).recursiveSaveOn(s);
        for (const auto& tempo : f.referenceTempos)
            tempo.recursiveSaveOn(s);
        WriteFlag(s, f.firstFlag);
        s << f.playbackQuality;
        WriteFlag(s, f.secondFlag);
        f.exportedFilesFolder.recursiveSaveOn(s);
        // After loading, this is the built-in list, never the one read from the file.
        f.componentsList.recursiveSaveOn(s);
        f.libraryFolder.recursiveSaveOn(s);
        s << f.intOne << f.intTwo;
        f.viewFraction.recursiveSaveOn(s);
        f.notationFont.recursiveSaveOn(s);
        s << f.notationFontSize;
        s << f.intThree << f.trackVolume;
        f.textFour.recursiveSaveOn(s);
        WriteFlag(s, f.thirdFlag);
        WriteFlag(s, f.alternateChannels);
        WriteFlag(s, f.fourthFlag);
        f.secondFont.recursiveSaveOn(s);
        s << f.secondFontSize;
        WriteFlag(s, f.fifthFlag);
        f.instrumentText.recursiveSaveOn(s);
        f.textSix.recursiveSaveOn(s);
        f.textSeven.recursiveSaveOn(s);
        s << f.intFour << f.unsignedFive;
        WriteFlag(s, f.midiHeader);
        for (const auto& part : f.partFiles)
            part.recursiveSaveOn(s);
        f.compositionFile.recursiveSaveOn(s);
    }
} // namespace

std::string TWSettings::GetPreferencesPath()
{
    return LUAppFolders::GetDataFolder() + kFileName;
}

void TWSettings::LoadSettings()
{
    LoadSettingsFrom(GetPreferencesPath());
}

// A file that cannot be opened leaves every field as it was, but the components list and folders
// are still reset below.
void TWSettings::LoadSettingsFrom(const std::string& path)
{
    {
        // The stream lives only in this block, so it is closed before the folders are set.
        RWpifstream s(path);
        if (s.isOpen())
        {
            try
            {
                ReadFields(s, mFields);
            }
            catch (const std::exception&)
            {
                // A damaged file, or a path that is no readable file: what
                // was read before the error stands.
            }
        }
    }
    // The list of the file is never used.
    mFields.componentsList = kDefaultComponentsList;
    SetFolders();
}

// Overwrites the folder fields read from the file, so their stored values do not last past
// loading. The paths are joined by plain concatenation.
void TWSettings::SetFolders()
{
    mApplicationFolder = LUAppFolders::GetDataFolder();
    mLibraryFolder = mApplicationFolder + "Library";
    mSongsFolder = mApplicationFolder + "Songs";
    mExportedFilesFolder = mApplicationFolder + "Exported Files";
    mFields.libraryFolder = mLibraryFolder.c_str();
    mFields.exportedFilesFolder = mExportedFilesFolder.c_str();
}

bool TWSettings::SaveSettings() const
{
    return SaveSettingsTo(GetPreferencesPath());
}

bool TWSettings::SaveSettingsTo(const std::string& path) const
{
    // Answers what TWReplaceFile answers for writing the fields to `path`.
    return TWReplaceFile(path, [this](RWvostream& s) { WriteFields(s, mFields); });
}

const LMFraction& TWSettings::GetReferenceTempo(int i) const
{
    // An index outside 0..kTempoCount-1 answers this static default fraction, a reference that
    // stays valid.
    static const LMFraction none;
    return i >= 0 && i < TWPreferenceFields::kTempoCount ? mFields.referenceTempos[i] : none;
}

void TWSettings::SetPlaybackQuality(int quality)
{
    // Stops the current composition before the quality changes.
    GetPlaybackMgr()->StopCurrentComposition();
    mFields.playbackQuality = quality;
}

TWSettings* GetSettings()
{
    // Created on the first call and shared by every later caller.
    static TWSettings g_Settings;
    return &g_Settings;
}
