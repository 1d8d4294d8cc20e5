// A level's points record, its balls and the text of its score line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class gLevelInfo;
class gcPackLevel;

// One scored move, so that an undo can take it back.
struct ScoreRecord {
    int32_t points = 0;
    std::string bonusType;  // empty when the move awarded no bonus
};

// The value, kept within the 32-bit range.
int32_t SaturateToInt32(long long value);

// The sum, kept within the 32-bit range (the values may come from a save file).
int32_t SumInts(const std::vector<int32_t>& values);

// The score line of a level's balls. Plainly the pins removed, the separator
// and the total ("8/10"); as bowling one mark per ball: "X" for a strike, "/"
// for a spare, else the pins, with the separator between balls.
std::wstring FormatBowlingLine(const std::vector<int32_t>& balls, int32_t total, const std::wstring& separator,
                               bool bowling);

// The same in the selected edition's way (its flag "bowling").
std::wstring FormatBowlingLine(const std::vector<int32_t>& balls, int32_t total, const std::wstring& separator);

// A level's stored record against the level's special-card count.
std::wstring FormatLevelScoreLine(const gLevelInfo& record, const gcPackLevel& level,
                                  const std::wstring& separator);

// The selected edition's flag "bowling".
bool IsBowlingEdition();

// Whether a bowling frame takes another ball after the balls so far. Frames
// 1 to 9 end after a strike or two balls; the tenth frame takes a second
// ball always and a third after a strike or spare. Never without bowling.
bool NeedsAnotherBall(bool bowling, bool tenthFrame, const std::vector<int32_t>& balls);
