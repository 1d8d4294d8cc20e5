/*
 * Turns property maps into KCBot tweens on the heap. Each factory reads its values by key, vectors
 * as text handed to KS_VECTOR3, and passes them with the target to the bot's constructor. Nothing
 * here adds the bot to a list: the caller owns it until it does so, and Add ignores the null of a
 * failed allocation.
 */
#include "bot_factories.h"

#include <new>

namespace KSM {

namespace {

float FloatOf(const KCPropertyMap& description, const char* key) {
    return description.Get(key).GetFloat();
}

KS_VECTOR3 VectorOf(const KCPropertyMap& description, const char* key) {
    return KS_VECTOR3(description.Get(key).GetString());
}

}  // namespace

KCBot_Move* CreateBotMove(const KCPropertyMap& description, KS_TRANSFORM* target) {
    const float delay = FloatOf(description, "delay");
    const float time = FloatOf(description, "time");
    const KS_VECTOR3 begin = VectorOf(description, "position_begin");
    const KS_VECTOR3 end = VectorOf(description, "position_end");
    try {
        // Time goes before delay, the reverse of the reading order above; both are floats, so a
        // swap would compile unnoticed.
        return new KCBot_Move(target, begin, end, time, delay);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

KCBot_MoveLoop* CreateBotMoveLoop(const KCPropertyMap& description, KS_TRANSFORM* target) {
    const float stepDelay = FloatOf(description, "delay_step");
    const float delay = FloatOf(description, "delay");
    const float time = FloatOf(description, "time");
    const KS_VECTOR3 end = VectorOf(description, "position_end");
    const KS_VECTOR3 begin = VectorOf(description, "position_begin");
    try {
        return new KCBot_MoveLoop(target, begin, end, time, delay, stepDelay);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

KCBot_Animation* CreateBotAnimation(const KCPropertyMap& description, G_ANIMATION* animation) {
    const float delay = FloatOf(description, "delay");
    try {
        return new KCBot_Animation(animation, delay);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace KSM
