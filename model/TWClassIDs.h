// Class identifiers of the persistent music model, as written after ":".
// Each model class registers its creator under its identifier at start-up:
//     rwAddToFactory(&TWComposition::create, TWClassIDs::Composition);
// For 302 register TWAudioInstrument first: the first registration wins.
#pragma once

#include "persist/RWDefs.h"

namespace TWClassIDs
{
    // Number 40 is registered by the persistence layer, not by the model's start-up registration.
    constexpr RWClassID Fraction = 40; // LMFraction, registered by the persistence layer
    // These numbers are what files hold after ":", so an existing identifier must keep its value.
    // A new one must not reuse any number already listed, since creators are looked up by number.
    constexpr RWClassID JoinedStroke = 102;
    constexpr RWClassID Khali = 103;
    constexpr RWClassID LeftStroke = 104;
    constexpr RWClassID RhythmicCycle = 105;
    constexpr RWClassID RhythmicPattern = 107;
    constexpr RWClassID RightStroke = 109;
    constexpr RWClassID RootFolder = 110;
    constexpr RWClassID SequencedItem = 111;
    constexpr RWClassID Sound = 114;
    constexpr RWClassID SubFolder = 116;
    constexpr RWClassID Tali = 117;
    // The numbering jumps from 117 to 150, and from 166 to 200.
    constexpr RWClassID Container = 150;
    constexpr RWClassID Font = 152;
    constexpr RWClassID Pen = 153;
    constexpr RWClassID UnaudibleStroke = 155;
    constexpr RWClassID LoopSequence = 156;
    constexpr RWClassID SpecificSequence = 157;
    constexpr RWClassID MelodicStroke = 158;
    constexpr RWClassID MultiStroke = 159;
    constexpr RWClassID Swar = 160;
    constexpr RWClassID TunedStroke = 161;
    constexpr RWClassID RaagProperties = 164;
    constexpr RWClassID Pixel = 165;
    constexpr RWClassID StrokeSign = 166;
    constexpr RWClassID MIDIPatch = 200;
    constexpr RWClassID Instrument = 301;
    // Three classes share this number, so a stored 302 alone cannot tell them apart. Which one is
    // built depends on which creator was registered first.
    constexpr RWClassID AudioInstrument = 302; // also TWGMInstrument, TWSSInstrument
    constexpr RWClassID RhythmicInstrument = 303;
    constexpr RWClassID MelodicInstrument = 304;
    constexpr RWClassID StringsInstrument = 305;
    constexpr RWClassID WindInstrument = 306;
    constexpr RWClassID InstrumentPart = 310;
    constexpr RWClassID InstrumentSound = 311;
    constexpr RWClassID AnyStroke = 312;
    constexpr RWClassID Composition = 313;
    constexpr RWClassID Track = 314;
    constexpr RWClassID InstrumentTrack = 315;
    constexpr RWClassID DroneInstrument = 316;
    constexpr RWClassID InstrumentAlias = 317;
    constexpr RWClassID ComponentsFile = 318;
    constexpr RWClassID DeltaPitch = 319;
    constexpr RWClassID SequencedPoint = 320;
    constexpr RWClassID LoopRange = 321;
    // 322 is the highest identifier in the list.
    constexpr RWClassID Effect = 322;
} // namespace TWClassIDs
