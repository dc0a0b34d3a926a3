// Where the members of a 5.1 group of named mono files go among the plug-in's six channels.
//
// Mv6n reads its six host channels in the 5.1 order its "Surr. Ch. Order" parameter names, and
// puts its outputs out in the same order. The members of a group declare their channels by name
// (.L .R .C .LFE .Ls .Rs, members 0 to 5), so each member is handed to the plug-in at the position
// of its channel in that order, and its output is taken from the same position. A single
// six-channel file carries its channels in the order the user declared with that parameter: it
// goes through as it is, like a pair and a single mono or stereo file.
//
// The plug-in core is not linked into MivoHost, so the orders are written out here again; the
// tests hold them against the plug-in's (tests/HostApp/mv6n-job/).
//
// Threads: readSurroundChannelOrder calls the effect's getParameter, on the thread that starts a
// job (GUI or watch-folder); the rest is pure.
#pragma once

#include "AEffect.h"

#include <array>
#include <cstdint>

// The entries of "Surr. Ch. Order", by list position.
enum class SurroundChannelOrder : std::int32_t
{
    Film = 0,      // host channels L C R Ls Rs LFE
    SmpteItu = 1,  // host channels L R C LFE Ls Rs: the members' own order
    Dts = 2,       // host channels L R Ls Rs C LFE
};

// The VST 2.4 parameter id of "Surr. Ch. Order".
inline constexpr VstInt32 kSurroundChannelOrderParameter = 7;

// The order a normalised value of the parameter selects, as the plug-in reads its three-entry
// list: position = trunc(n x 2 + 0.5), so 0 Film, 0.5 SMPTE/ITU, 1 DTS, the halves between them
// rounding up. Values outside 0..1 count as the nearer end; NaN, which the plug-in never holds,
// as SMPTE/ITU (its default, which leaves the members where they are).
SurroundChannelOrder surroundChannelOrderFromNormalised(float normalised);

// The plug-in's current order, through its getParameter; SMPTE/ITU when the effect has none.
SurroundChannelOrder readSurroundChannelOrder(AEffect* effect);

// For each member (or channel of a single file), the host channel it is handed to the plug-in in
// and its output taken from.
using HostChannelMap = std::array<std::int32_t, 6>;

// A group of six members follows order; anything else (memberCount 1 or 2) goes channel for
// channel.
HostChannelMap hostChannelMap(std::int32_t memberCount, SurroundChannelOrder order);

// The six channel pointers to hand the plug-in for buffers in member order: buffers[member] at
// map[member].
std::array<float*, 6> arrangeForHost(const HostChannelMap& map, float* const* buffers);
