// The command list with commands that write what happens to them.
#include "game/play/command_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Writes each call, its own deletion included, into a log shared with Recorder, so comparing one
// list of strings checks both what happened and in which order.
class FakeCommand : public KICommandBase {
public:
    // The acts flag is the answer Execute gives, which decides whether the list keeps the command;
    // undoable is the answer of CanUndo.
    FakeCommand(Log& log, std::string name, bool acts = true, bool undoable = true)
        : KICommandBase(name), m_log(log), m_acts(acts), m_undoable(undoable) {}
    ~FakeCommand() override { m_log.push_back("delete " + GetName()); }

    bool Execute() override {
        m_log.push_back("execute " + GetName());
        return m_acts;
    }
    void Undo() override { m_log.push_back("undo " + GetName()); }
    bool CanUndo() const override { return m_undoable; }

private:
    // Held by reference and written to by the destructor, so the log must outlive every command.
    Log& m_log;
    bool m_acts;
    bool m_undoable;
};

class Recorder : public KICommandDelegate {
public:
    explicit Recorder(Log& log) : m_log(log) {}
    void OnCommandExecuted(KICommandBase* command) override { m_log.push_back("executed " + command->GetName()); }
    void OnCommandUndone(KICommandBase* command) override { m_log.push_back("undone " + command->GetName()); }

private:
    Log& m_log;
};

class CommandListTest : public ::testing::Test {
protected:
    bool Run(const std::string& name, bool acts = true, bool undoable = true) {
        return list.Execute(std::make_unique<FakeCommand>(log, name, acts, undoable));
    }

    // The order of these members matters: they are destroyed in reverse, so the list deletes its
    // commands while the log they write to still exists.
    Log log;
    Recorder recorder{log};
    KCCommandList list{&recorder};
};

TEST_F(CommandListTest, KeepsWhatActedAndDeletesTheRestUnreported) {
    EXPECT_TRUE(Run("a"));
    EXPECT_FALSE(Run("refused", false));
    EXPECT_FALSE(list.Execute(nullptr));
    // A refused command is deleted at once and no "executed" line comes between. The null command
    // leaves no trace at all.
    EXPECT_EQ(log, (Log{"execute a", "executed a", "execute refused", "delete refused"}));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetCommand(0)->GetName(), "a");
    EXPECT_EQ(list.GetCommand(1), nullptr);
}

TEST_F(CommandListTest, UndoesNewestFirstReportingBeforeDeleting) {
    Run("a");
    Run("b");
    log.clear();
    EXPECT_TRUE(list.Undo());
    EXPECT_TRUE(list.Undo());
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(log, (Log{"undo b", "undone b", "delete b", "undo a", "undone a", "delete a"}));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(CommandListTest, SkipsCommandsThatCannotBeUndone) {
    Run("a");
    Run("fixed", true, false);
    log.clear();
    // "fixed" is the newest, but the search passes over it to "a" and leaves it in the list.
    EXPECT_TRUE(list.Undo());
    EXPECT_EQ(log, (Log{"undo a", "undone a", "delete a"}));
    ASSERT_EQ(list.GetCount(), 1u);
    log.clear();
    EXPECT_FALSE(list.Undo());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(CommandListTest, ClearAndDestructionDeleteTheKeptCommands) {
    Run("a");
    Run("b");
    log.clear();
    list.Clear();
    // Clear deletes the oldest first and reports no undo.
    EXPECT_EQ(log, (Log{"delete a", "delete b"}));
    EXPECT_FALSE(list.Undo());

    // Declared outside the block because the list, on leaving it, deletes "c", which still writes
    // here.
    Log own;
    {
        KCCommandList alone;  // no delegate
        EXPECT_TRUE(alone.Execute(std::make_unique<FakeCommand>(own, "c")));
        EXPECT_TRUE(alone.Execute(std::make_unique<FakeCommand>(own, "d")));
        EXPECT_TRUE(alone.Undo());
    }
    EXPECT_EQ(own, (Log{"execute c", "execute d", "undo d", "delete d", "delete c"}));
}

}  // namespace
