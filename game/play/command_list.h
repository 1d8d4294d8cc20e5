// Moves that can be taken back: each is a command that the list runs, keeps
// when it acted, and undoes newest first.
#pragma once

#include <memory>
#include <string>
#include <vector>

class KICommandBase {
public:
    explicit KICommandBase(std::string name) : m_name(std::move(name)) {}
    virtual ~KICommandBase() = default;
    KICommandBase(const KICommandBase&) = delete;
    KICommandBase& operator=(const KICommandBase&) = delete;

    // True when the command acted; the list then keeps it.
    virtual bool Execute() = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const { return true; }

    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

class KICommandDelegate {
public:
    virtual ~KICommandDelegate() = default;
    virtual void OnCommandExecuted(KICommandBase* command) = 0;
    virtual void OnCommandUndone(KICommandBase* command) = 0;
};

class KCCommandList {
public:
    explicit KCCommandList(KICommandDelegate* delegate = nullptr) : m_delegate(delegate) {}
    KCCommandList(const KCCommandList&) = delete;
    KCCommandList& operator=(const KCCommandList&) = delete;

    void SetDelegate(KICommandDelegate* delegate) { m_delegate = delegate; }

    // Runs the command. One that acted is kept and reported; one that did not
    // is deleted at once, unreported. A missing command gives false.
    bool Execute(std::unique_ptr<KICommandBase> command);
    // Undoes the newest command that can be undone, reports it and deletes
    // it; false when there is none.
    bool Undo();
    void Clear() { m_commands.clear(); }

    size_t GetCount() const { return m_commands.size(); }
    // The kept command at an index, oldest first; null out of range.
    KICommandBase* GetCommand(size_t index) const;

private:
    std::vector<std::unique_ptr<KICommandBase>> m_commands;
    KICommandDelegate* m_delegate = nullptr;
};
