#pragma once
// The unit's six channels as the windows name their controls: InA, InB, Out1..Out4.

#include <string>

// A channel's suffix "InA", "InB", "Out1".."Out4", and its mark "A".."4"; empty outside 0..5.
std::string ChannelSuffix(int channel);
std::string ChannelMark(int channel);
