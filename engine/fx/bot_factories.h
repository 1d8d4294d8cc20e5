// Bots built from the bot descriptions of window files. Each takes the
// property map of one description and the target; a missing key reads as 0
// (and a missing vector as 0, 0, 0). Null when memory runs out.
#pragma once

#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "bot.h"

namespace KSM {

class G_ANIMATION;

// "move": "delay", "time", "position_begin", "position_end" (three numbers x y z).
KCBot_Move* CreateBotMove(const KCPropertyMap& description, KS_TRANSFORM* target);
// "move_loop": "delay_step", "delay", "time", "position_end", "position_begin".
KCBot_MoveLoop* CreateBotMoveLoop(const KCPropertyMap& description, KS_TRANSFORM* target);
// "animation": "delay".
KCBot_Animation* CreateBotAnimation(const KCPropertyMap& description, G_ANIMATION* animation);

}  // namespace KSM
