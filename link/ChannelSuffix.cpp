/*
 * Maps channels 0..5 to suffixes by ASCII offset (channel 2 gives "Out1"), and the mark drops the
 * In or Out prefix.
 */
#include "link/ChannelSuffix.h"

std::string ChannelSuffix(int channel) {
    if (channel == 0 || channel == 1)
        return std::string("In") + static_cast<char>(channel + 65);
    if (channel >= 2 && channel <= 5)
        return std::string("Out") + static_cast<char>(channel + 47);
    return {};
}

std::string ChannelMark(int channel) {
    const std::string s = ChannelSuffix(channel);
    return s.empty() ? s : s.substr(channel <= 1 ? 2 : 3);
}
