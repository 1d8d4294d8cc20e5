/*
 * Binds the six option events while the base part is constructed, so a derived class finds them
 * bound before its own constructor body runs and need only override handlers.
 */
#include "game_events.h"

gOptionsListener::gOptionsListener() {
    BindGameEvent<GameEvent::OptionSoundsChanged, &gOptionsListener::OnSoundsChanged>(this);
    BindGameEvent<GameEvent::OptionMusicChanged, &gOptionsListener::OnMusicChanged>(this);
    BindGameEvent<GameEvent::OptionFullscreenChanged, &gOptionsListener::OnFullscreenChanged>(this);
    BindGameEvent<GameEvent::OptionCursorChanged, &gOptionsListener::OnCursorChanged>(this);
    BindGameEvent<GameEvent::OptionCardFacesChanged, &gOptionsListener::OnFacesChanged>(this);
    BindGameEvent<GameEvent::OptionCardBackChanged, &gOptionsListener::OnBackChanged>(this);
}
