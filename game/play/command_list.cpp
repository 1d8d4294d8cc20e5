/*
 * Runs commands and keeps those that acted as an undo history, telling the delegate, if there is
 * one, of each change.
 */
#include "game/play/command_list.h"

bool KCCommandList::Execute(std::unique_ptr<KICommandBase> command) {
    if (!command)
        return false;
    if (!command->Execute())
        return false;
    // Taken before the move, which leaves command empty.
    KICommandBase* kept = command.get();
    m_commands.push_back(std::move(command));
    if (m_delegate)
        m_delegate->OnCommandExecuted(kept);
    return true;
}

bool KCCommandList::Undo() {
    // Commands that cannot be undone are stepped over and stay in the list.
    for (size_t i = m_commands.size(); i-- > 0;) {
        if (!m_commands[i]->CanUndo())
            continue;
        // Out of the list before it runs, so that whatever the undo sets off
        // never finds it kept.
        std::unique_ptr<KICommandBase> command = std::move(m_commands[i]);
        m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
        command->Undo();
        // The command is still owned here, so the delegate may read it; it is deleted on return.
        if (m_delegate)
            m_delegate->OnCommandUndone(command.get());
        return true;
    }
    return false;
}

KICommandBase* KCCommandList::GetCommand(size_t index) const {
    return index < m_commands.size() ? m_commands[index].get() : nullptr;
}
