/*
 * Checks write_file_atomically, which returns an empty string on success and a reason on failure.
 * A successful write replaces the target's content, and a write that fails part way keeps the old
 * content. In both cases exactly one file remains in the folder, so no temporary is left behind; a
 * missing folder is reported as a failure.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "common/atomic_file.h"
#include "support/temp_folder.h"

using namespace zestrano;

TEST(AtomicFile, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    test::TempFolder dir;
    const auto path = dir.file("a.pre");
    test::write_bytes(path, "old");
    EXPECT_EQ(write_file_atomically(path, std::string("new content")), "");
    EXPECT_EQ(test::read_bytes(path), "new content");
    // A count of one means the temporary used for the write is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    test::TempFolder dir;
    const auto path = dir.file("a.pre");
    test::write_bytes(path, "old");
    // A file-size limit makes the write fail half way, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The soft limit is 4 bytes, and the 1000-byte write goes past it.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string reason = write_file_atomically(path, std::string(1000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_NE(reason, "");
    EXPECT_EQ(test::read_bytes(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, MissingFolderIsReported) {
    EXPECT_NE(write_file_atomically("/nonexistent-folder/x.pre", std::string("x")), "");
}
