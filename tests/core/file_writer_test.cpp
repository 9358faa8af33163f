/*
 * Saves files in two ways and checks what is left on disk: at once, through a .tmp neighbour moved
 * over the target, and later, through a queue that a background thread empties. A queued text
 * stands in for its file until it lands: reads return it, a later save replaces it and an
 * immediate write drops it. To see that state without racing the thread, tests occupy the writer,
 * queue, check, release it and wait for the path before reading the disk. The last two tests work
 * as parent and child, the child ending in the middle of its writes.
 */
#include "core/file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "support/file_scratch.h"
#include "sim.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// The line a failed background write logs; the path is converted because the log holds UTF-8 bytes
// while paths are wide strings.
std::string failureLine(const std::wstring& path) { return "[Quorvane] could not write " + util::toUtf8(path); }

// Log lines that are exactly the line (a longer path holding this one as a prefix doesn't count).
int exactLogCount(const std::string& line) {
    int count = 0;
    // A negative index ends the search, and each search resumes one past the last hit, or it would
    // find the same line forever.
    for (int at = sim_findLog(line.c_str(), 0); at >= 0; at = sim_findLog(line.c_str(), at + 1))
        if (line == sim_logLine(at)) ++count;
    return count;
}

// The sim's record of the durability calls made so far.
std::string syncCalls() {
    // The first call, without a buffer, gives the length. The second passes one more than that for
    // the closing null, which lands on the string's own terminator.
    std::string calls(static_cast<size_t>(sim_fileSyncCalls(nullptr, 0)), '\0');
    sim_fileSyncCalls(calls.data(), static_cast<int>(calls.size()) + 1);
    return calls;
}

// A folder where the temporary file would go makes every write of the path fail.
void blockTemporary(const std::wstring& path) { CreateDirectoryW((path + L".tmp").c_str(), nullptr); }

TEST(FilesWriter, WriteAtomicReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::wstring path = scratch::folder(L"writer-atomic") + L"data.txt";
    // Seeded with 3 bytes, the file goes to 29, 4, 0 and then 70000. The step from 29 to 4 would
    // show a leftover tail if the old file were overwritten in place, and the empty text must give
    // an empty file, not a refusal.
    const std::vector<std::string> contents = {"a much longer first version\r\n", "new\n", "", std::string(70000, 'z')};
    scratch::put(path, "old");
    for (const std::string& text : contents) {
        EXPECT_TRUE(util::writeAtomic(path, text));
        EXPECT_EQ(scratch::onDisk(path), text);
        EXPECT_FALSE(scratch::onDiskExists(path + L".tmp"));
    }
    EXPECT_TRUE(util::writeFile(path, "through writeFile"));
    EXPECT_EQ(scratch::onDisk(path), "through writeFile");
}

// The new data reaches the disk before its name does, and the move itself is written through: after
// a power cut the file is the old one or the new one, never an empty one.
TEST(FilesWriter, TheTemporaryIsFlushedAndThenMovedOverWithWriteThrough) {
    const std::wstring path = scratch::folder(L"writer-durable") + L"durable.txt";
    scratch::put(path, "old");
    // The record keeps growing across tests in one run, so the calls of this write are what
    // follows the earlier text. The prefix check below makes sure that the record was not
    // restarted in between.
    const std::string before = syncCalls();
    ASSERT_TRUE(util::writeFile(path, "new"));
    const std::string after = syncCalls();
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    // The order is the point: a move before the flush could leave the new name on data that is not
    // on disk yet. The 9 is MOVEFILE_REPLACE_EXISTING (1) plus MOVEFILE_WRITE_THROUGH (8).
    EXPECT_EQ(after.substr(before.size()), "flush durable.txt.tmp\nmove durable.txt.tmp durable.txt 9\n");
    EXPECT_EQ(scratch::onDisk(path), "new");
}

TEST(FilesWriter, FailedImmediateWriteKeepsTheOldFileAndLogsNothing) {
    const std::wstring folder = scratch::folder(L"writer-fail");
    const std::wstring path = folder + L"bookmarks.txt";
    scratch::put(path, "old contents\n");
    blockTemporary(path);
    // An immediate write reports failure through its return value alone, so the log count must
    // stand still. The background write has no caller to tell and logs instead.
    const int logged = sim_logCount();
    EXPECT_FALSE(util::writeAtomic(path, "new"));
    EXPECT_FALSE(util::writeFile(path, "new"));
    // A missing parent folder is not created on the way; the write fails like the blocked ones.
    EXPECT_FALSE(util::writeFile(folder + L"no such folder\\x.txt", "new"));
    EXPECT_EQ(scratch::onDisk(path), "old contents\n");
    EXPECT_EQ(sim_logCount(), logged);
}

TEST(FilesWriter, FailedMoveRemovesTheTemporaryAndKeepsTheOldFile) {
    const std::wstring folder = scratch::folder(L"writer-move");
    // The target is a folder: the temporary file can be written but not moved over it.
    const std::wstring taken = folder + L"settings.ini";
    CreateDirectoryW(taken.c_str(), nullptr);
    EXPECT_FALSE(util::writeAtomic(taken, "new"));
    EXPECT_FALSE(scratch::onDiskExists(taken + L".tmp"));
    EXPECT_TRUE(GetFileAttributesW(taken.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    // The target is open elsewhere without leave to delete it.
    const std::wstring held = folder + L"state.ini";
    scratch::put(held, "old contents\n");
    // Reading and writing are shared but FILE_SHARE_DELETE is left out, and replacing a file by a
    // move needs delete access to it. So the temporary is written and the failure comes at the
    // move, the step this test is after.
    const HANDLE open = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(util::writeAtomic(held, "new"));
    CloseHandle(open);
    EXPECT_FALSE(scratch::onDiskExists(held + L".tmp"));
    EXPECT_EQ(scratch::onDisk(held), "old contents\n");
}

TEST(FilesWriter, QueuedWriteReadsBackBeforeItReachesTheDisk) {
    const std::wstring folder = scratch::folder(L"writer-readback");
    const std::wstring path = folder + L"state.ini";
    // While the writer is held on this other file, nothing queued afterwards can land, which makes
    // the checks up to the release independent of timing.
    const std::wstring busy = scratch::occupyWriter(folder);
    // The literal is split after the byte order mark because a hex escape takes all the hex digits
    // that follow, and the a of a=1 is one.
    util::writeFileAsync(path, "\xEF\xBB\xBF" "a=1\r\n\nb");
    std::string queued;
    EXPECT_TRUE(util::pendingContents(path, &queued));
    EXPECT_EQ(queued, "\xEF\xBB\xBF" "a=1\r\n\nb");
    // A null output is allowed when the caller just asks whether something is queued.
    EXPECT_TRUE(util::pendingContents(path, nullptr));
    // The queue counts as existence here, although the disk check below still finds no file.
    EXPECT_TRUE(util::fileExists(path));
    // The byte order mark is dropped, CRLF and LF both end a line, the empty line is kept and the
    // last line needs no line end. The same list must come from the disk after the release.
    EXPECT_EQ(util::readLines(path), (Lines{"a=1", "", "b"}));
    EXPECT_FALSE(scratch::onDiskExists(path));
    EXPECT_FALSE(util::pendingContents(folder + L"other.ini", &queued));

    EXPECT_TRUE(scratch::release(busy));
    ASSERT_TRUE(scratch::waitUntilWritten(path));
    EXPECT_EQ(scratch::onDisk(path), "\xEF\xBB\xBF" "a=1\r\n\nb");
    EXPECT_EQ(util::readLines(path), (Lines{"a=1", "", "b"}));
}

TEST(FilesWriter, ThreeQueuedWritesOfOnePathCostOneWriteOfTheLast) {
    const std::wstring folder = scratch::folder(L"writer-coalesce");
    const std::wstring failing = folder + L"failing.ini";
    const std::wstring landing = folder + L"landing.ini";
    blockTemporary(failing);
    const std::wstring busy = scratch::occupyWriter(folder);
    // The two paths take turns, so merging has to work per path and not just for neighbours in the
    // queue. One path shows the number of writes through its failure lines, the other shows which
    // text won.
    for (const char* text : {"first", "second", "third"}) {
        util::writeFileAsync(failing, text);
        util::writeFileAsync(landing, text);
    }
    std::string queued;
    EXPECT_TRUE(util::pendingContents(landing, &queued));
    EXPECT_EQ(queued, "third");
    EXPECT_TRUE(scratch::release(busy));
    ASSERT_TRUE(scratch::waitUntilWritten(failing));
    ASSERT_TRUE(scratch::waitUntilWritten(landing));
    // Every write attempt of the failing path logs once, so one line means one write.
    EXPECT_EQ(exactLogCount(failureLine(failing)), 1);
    EXPECT_EQ(scratch::onDisk(landing), "third");
}

TEST(FilesWriter, FailedBackgroundWriteLogsOnceKeepsTheOldFileAndIsNotRetried) {
    const std::wstring path = scratch::folder(L"writer-bgfail") + L"caf\u00E9.ini";
    scratch::put(path, "old\n");
    blockTemporary(path);
    util::writeFileAsync(path, "new\n");
    // The wait has to end for a failed write too: it means that the writer is done with the path,
    // not that the text landed.
    ASSERT_TRUE(scratch::waitUntilWritten(path));
    // The last 9 bytes are caf (3), the accented letter as C3 A9 (2) and .ini (4), which shows
    // that the name reached the expected line as UTF-8.
    EXPECT_EQ(failureLine(path).substr(failureLine(path).size() - 9), "caf\xC3\xA9.ini");
    EXPECT_EQ(exactLogCount(failureLine(path)), 1);
    EXPECT_EQ(scratch::onDisk(path), "old\n");
    // The failed text has left the queue, so readers get the old file again instead of contents
    // that never reached the disk.
    EXPECT_EQ(util::readLines(path), Lines{"old"});

    // The next save of the file tries again.
    RemoveDirectoryW((path + L".tmp").c_str());
    util::writeFileAsync(path, "again\n");
    ASSERT_TRUE(scratch::waitUntilWritten(path));
    EXPECT_EQ(scratch::onDisk(path), "again\n");
    // Still the one line from the first failure: the save that worked added none.
    EXPECT_EQ(exactLogCount(failureLine(path)), 1);
}

TEST(FilesWriter, ImmediateWriteDropsAnOlderQueuedWriteOfThePath) {
    const std::wstring folder = scratch::folder(L"writer-drop");
    const std::wstring path = folder + L"locations.txt";
    const std::wstring busy = scratch::occupyWriter(folder);
    util::writeFileAsync(path, "older, queued\n");
    EXPECT_TRUE(util::writeFile(path, "newer, at once\n"));
    // The queued text must be gone as soon as writeFile returns; left there, it would hide the
    // newer file from readers and later overwrite it.
    EXPECT_FALSE(util::pendingContents(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "newer, at once\n");
    EXPECT_TRUE(scratch::release(busy));
    // Whatever the writer had left to do is done now; the older text must not have landed.
    util::writeFileAsync(folder + L"z last.txt", "x");
    ASSERT_TRUE(scratch::waitUntilWritten(folder + L"z last.txt"));
    EXPECT_EQ(scratch::onDisk(path), "newer, at once\n");
}

TEST(FilesWriter, WriteQueuedWritesOnlyWhatIsStillQueuedUnderItsGeneration) {
    const std::wstring folder = scratch::folder(L"writer-generation");
    const std::wstring unqueued = folder + L"unqueued.txt";
    // Nothing was queued for this path, so a generation alone must not be enough to create the
    // file.
    util::writeQueued(unqueued, "stray", 1);
    EXPECT_FALSE(scratch::onDiskExists(unqueued));

    const std::wstring path = folder + L"queued.txt";
    const std::wstring busy = scratch::occupyWriter(folder);
    util::writeFileAsync(path, "queued");
    // No queued write ever has generation 0: the counter is raised before it is handed out.
    util::writeQueued(path, "stale", 0);
    EXPECT_NE(scratch::onDisk(path), "stale");
    EXPECT_TRUE(scratch::release(busy));
    ASSERT_TRUE(scratch::waitUntilWritten(path));
    EXPECT_EQ(scratch::onDisk(path), "queued");
}

TEST(FilesWriter, WritesFromSeveralThreadsEachEndWithTheirLastContents) {
    const std::wstring folder = scratch::folder(L"writer-threads");
    constexpr int kThreads = 4;
    constexpr int kWrites = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&folder, t] {
            // Each thread keeps to one file, so its own order of calls decides the result. The
            // number is captured by value since the loop changes it, while the folder can be a
            // reference because the threads are joined before it goes away.
            const std::wstring path = folder + L"file" + std::to_wstring(t) + L".txt";
            for (int i = 1; i <= kWrites; ++i) {
                util::writeFileAsync(path, std::to_string(i));
                util::readLines(path);
                // At 100, 200 and 300 an immediate write meets the queued one of the same path,
                // which the background thread may be writing at that moment. The text queued after
                // the loop must win over both kinds.
                if (i % 100 == 0) util::writeFile(path, "at once " + std::to_string(i));
            }
            util::writeFileAsync(path, "last");
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        const std::wstring path = folder + L"file" + std::to_wstring(t) + L".txt";
        ASSERT_TRUE(scratch::waitUntilWritten(path));
        EXPECT_EQ(scratch::onDisk(path), "last");
    }
}


// A game that ends while the writer runs: every target is its old text or its new one, never a mix.
// The parent test runs this executable again as the child that queues the writes and dies mid-way.
constexpr int kDyingFiles = 200;
// Old and new differ in length and in letter, so a file cut short, or one with new bytes over old
// ones, equals neither.
constexpr size_t kOldSize = 1000, kNewSize = 65536;

// Parent and child both build names here, so the child overwrites exactly the files that the
// parent seeded and later reads.
std::wstring dyingPath(const std::wstring& folder, int i) { return folder + L"file" + std::to_wstring(i) + L".ini"; }

TEST(FilesWriterChild, QueuesWritesAndEndsTheProcessMidWay) {
    wchar_t folder[MAX_PATH] = {};
    // In an ordinary run the variable is unset, the call returns 0 and the test is skipped before
    // it can end the whole test process.
    if (!GetEnvironmentVariableW(L"QUORVANE_DYING_WRITER", folder, MAX_PATH)) GTEST_SKIP() << "run by the parent";
    for (int i = 0; i < kDyingFiles; ++i) util::writeFileAsync(dyingPath(folder, i), std::string(kNewSize, 'n'));
    // Waits until one file is complete, so the end falls after some writes and, as a rule, before
    // the rest. The limit of 5000 short pauses keeps a stuck writer from hanging the child.
    for (int i = 0; i < 5000 && scratch::onDisk(dyingPath(folder, 3)).size() != kNewSize; ++i) scratch::pause(1);
    // Ends the process at once without running destructors, so the queue gets no chance to be
    // emptied in an orderly way. Code 7 tells this end from gtest's own 0 and 1.
    TerminateProcess(GetCurrentProcess(), 7);
}

TEST(FilesWriter, AProcessEndedMidWriteLeavesEveryFileOldOrNew) {
    const std::wstring folder = scratch::folder(L"dying");
    for (int i = 0; i < kDyingFiles; ++i) scratch::put(dyingPath(folder, i), std::string(kOldSize, 'o'));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The path is quoted because it may contain spaces, and the filter keeps the child from
    // running the parent test again. CreateProcessW may write to its command line, hence a string
    // of its own and not a literal.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=FilesWriterChild.*";
    SetEnvironmentVariableW(L"QUORVANE_DYING_WRITER", folder.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &child);
    // The child got its copy of the environment when it was created. Clearing the variable before
    // the assertion keeps it from staying set in this process when the start fails.
    SetEnvironmentVariableW(L"QUORVANE_DYING_WRITER", nullptr);
    ASSERT_TRUE(started);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // Proves that the child reached its deliberate end; a skip or a normal finish would give
    // another code.
    EXPECT_EQ(code, 7u);
    int renewed = 0;
    for (int i = 0; i < kDyingFiles; ++i) {
        const std::string text = scratch::onDisk(dyingPath(folder, i));
        const bool old = text == std::string(kOldSize, 'o');
        const bool fresh = text == std::string(kNewSize, 'n');
        EXPECT_TRUE(old || fresh) << "file" << i << " holds " << text.size() << " bytes";
        renewed += fresh;
    }
    // Without this, a child that wrote nothing would pass, since 200 untouched files all count as
    // old.
    EXPECT_GT(renewed, 0);
}

}  // namespace
