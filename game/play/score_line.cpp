/*
 * Turns a level's balls into the text of its score line and decides whether a bowling frame goes
 * on. Sums run in 64 bits and are clamped only at the end, so large values cannot wrap. The
 * shorter formatting functions all lead to the four-argument FormatBowlingLine, which picks the
 * plain or the bowling form by its flag.
 */
#include "game/play/score_line.h"

#include "game/core/app.h"
#include "game/core/packs.h"
#include "game/core/progress.h"

#include <limits>

int32_t SaturateToInt32(long long value) {
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t SumInts(const std::vector<int32_t>& values) {
    long long sum = 0;
    for (int32_t v : values)
        sum += v;
    return SaturateToInt32(sum);
}

std::wstring FormatBowlingLine(const std::vector<int32_t>& balls, int32_t total, const std::wstring& separator,
                               bool bowling) {
    if (!bowling)
        return std::to_wstring(SumInts(balls)) + separator + std::to_wstring(total);

    std::wstring line;
    int frameBall = 0;
    long long previous = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        ++frameBall;
        // Balls 10, 3, 7 give X, 3 and /: the first ten falls on ball one of its frame, the second
        // is 3 + 7 on ball two. Each mark starts a new frame.
        if (previous + balls[i] == 10) {
            line += frameBall == 1 ? L"X" : L"/";
            previous = 0;
            frameBall = 0;
        } else {
            previous = balls[i];
            line += std::to_wstring(balls[i]);
        }
        if (i + 1 < balls.size())
            line += separator;
    }
    return line;
}

std::wstring FormatBowlingLine(const std::vector<int32_t>& balls, int32_t total, const std::wstring& separator) {
    return FormatBowlingLine(balls, total, separator, IsBowlingEdition());
}

std::wstring FormatLevelScoreLine(const gLevelInfo& record, const gcPackLevel& level,
                                  const std::wstring& separator) {
    return FormatBowlingLine(record.GetValues(), level.GetSpecialCount(), separator);
}

bool IsBowlingEdition() { return gcApp::Instance()->GetEdition()->getBool("bowling"); }

bool NeedsAnotherBall(bool bowling, bool tenthFrame, const std::vector<int32_t>& balls) {
    if (!bowling)
        return false;
    const size_t n = balls.size();
    if (tenthFrame) {
        if (n < 2)
            return true;
        // Balls 10 and 3 sum to 13 and earn a third; 3 and 4 sum to 7 and end the frame.
        return n == 2 && SumInts(balls) >= 10;
    }
    return n < 2 && SumInts(balls) < 10;
}
