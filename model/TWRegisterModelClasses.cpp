/*
 * Registers a creation function for each model class with the persistence factory, keyed by its
 * class ID. With these entries, a stream restore can build objects of any class the stream names.
 * This needs to run before a file naming these classes is read. TWRegisterModelClasses can be
 * called any number of times, from any thread, and the registration still runs only once.
 */
#include "model/TWRegisterModelClasses.h"

#include "model/TWBar.h"
#include "model/TWClassIDs.h"
#include "model/TWComposition.h"
#include "model/TWContainer.h"
#include "model/TWEffect.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentAlias.h"
#include "model/TWInstrumentPart.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLibraryContent.h"
#include "model/TWLoopRange.h"
#include "model/TWMIDIPatch.h"
#include "model/TWMelodicStroke.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWSequencedItem.h"
#include "model/TWSound.h"
#include "model/TWSpecificSequence.h"
#include "model/TWStroke.h"
#include "model/TWSwar.h"
#include "persist/RWFactory.h"

#include <mutex>

namespace
{
    // Registered so that older files load; no file of this program holds one.
    class TWComponentsFile : public RWCollectable
    {
        // A class with no members of its own beyond RWCollectable, kept only so that its ID has a
        // creation function.
        RW_DECLARE_COLLECTABLE(TWComponentsFile)
    };
    RW_DEFINE_COLLECTABLE(TWComponentsFile, TWClassIDs::ComponentsFile)

    void RegisterAll()
    {
        using namespace TWClassIDs;
        // Each call pairs one class's creation function with its ID from TWClassIDs.
        rwAddToFactory(&TWJoinedStroke::create, JoinedStroke);
        rwAddToFactory(&TWKhali::create, Khali);
        rwAddToFactory(&TWLeftStroke::create, LeftStroke);
        rwAddToFactory(&TWRhythmicCycle::create, RhythmicCycle);
        rwAddToFactory(&TWRhythmicPattern::create, RhythmicPattern);
        rwAddToFactory(&TWRightStroke::create, RightStroke);
        rwAddToFactory(&TWRootFolder::create, RootFolder);
        rwAddToFactory(&TWSequencedItem::create, SequencedItem);
        rwAddToFactory(&TWSound::create, Sound);
        rwAddToFactory(&TWSubFolder::create, SubFolder);
        rwAddToFactory(&TWTali::create, Tali);
        rwAddToFactory(&TWContainer::create, Container);
        rwAddToFactory(&TWFont::create, Font);
        rwAddToFactory(&TWPen::create, Pen);
        rwAddToFactory(&TWUnaudibleStroke::create, UnaudibleStroke);
        rwAddToFactory(&TWLoopSequence::create, LoopSequence);
        rwAddToFactory(&TWSpecificSequence::create, SpecificSequence);
        rwAddToFactory(&TWMelodicStroke::create, MelodicStroke);
        rwAddToFactory(&TWMultiStroke::create, MultiStroke);
        rwAddToFactory(&TWSwar::create, Swar);
        rwAddToFactory(&TWTunedStroke::create, TunedStroke);
        rwAddToFactory(&TWRaagProperties::create, RaagProperties);
        rwAddToFactory(&TWPixel::create, Pixel);
        rwAddToFactory(&TWStrokeSign::create, StrokeSign);
        rwAddToFactory(&TWMIDIPatch::create, MIDIPatch);
        // The generic instrument has its own ID; each instrument kind below is registered under
        // its own ID, except the three that share AudioInstrument.
        rwAddToFactory(&TWInstrument::create, Instrument);
        // Three classes answer 302; the audio instrument is the one read back.
        rwAddToFactory(&TWAudioInstrument::create, AudioInstrument);
        rwAddToFactory(&TWGMInstrument::create, AudioInstrument);
        rwAddToFactory(&TWSSInstrument::create, AudioInstrument);
        rwAddToFactory(&TWRhythmicInstrument::create, RhythmicInstrument);
        rwAddToFactory(&TWMelodicInstrument::create, MelodicInstrument);
        rwAddToFactory(&TWStringsInstrument::create, StringsInstrument);
        rwAddToFactory(&TWWindInstrument::create, WindInstrument);
        rwAddToFactory(&TWInstrumentPart::create, InstrumentPart);
        rwAddToFactory(&TWInstrumentSound::create, InstrumentSound);
        rwAddToFactory(&TWAnyStroke::create, AnyStroke);
        rwAddToFactory(&TWDroneInstrument::create, DroneInstrument);
        rwAddToFactory(&TWInstrumentAlias::create, InstrumentAlias);
        // The local placeholder class declared above.
        rwAddToFactory(&TWComponentsFile::create, ComponentsFile);
        rwAddToFactory(&TWDeltaPitch::create, DeltaPitch);
        rwAddToFactory(&TWSequencedPoint::create, SequencedPoint);
        rwAddToFactory(&TWComposition::create, Composition);
        rwAddToFactory(&TWTrack::create, Track);
        rwAddToFactory(&TWInstrumentTrack::create, InstrumentTrack);
        rwAddToFactory(&TWLoopRange::create, LoopRange);
        rwAddToFactory(&TWEffect::create, Effect);
    }
} // namespace

void TWRegisterModelClasses()
{
    // call_once makes concurrent first calls wait until the one registration finishes; every later
    // call returns at once.
    static std::once_flag once;
    std::call_once(once, RegisterAll);
}
