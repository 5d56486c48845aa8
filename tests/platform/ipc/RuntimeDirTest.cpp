/*
 * Tests two checks used for local IPC: which folder is accepted as private, and whether the
 * process at the other end of a socket belongs to the expected user. The first is tried on made-up
 * status records and on the real folder, the second on a socket pair, an unconnected socket and a
 * bad descriptor.
 */
#include "ipc/PeerCredentials.h"
#include "ipc/RuntimeDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

TEST(RuntimeDirTest, OnlyAPrivateFolderOfItsOwnerIsAccepted)
{
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        bool accepted;
    };
    const uid_t me = 1000;
    const Case cases[] = {
        {"private folder", S_IFDIR | 0700, me, true},
        {"readable by the group", S_IFDIR | 0750, me, false},
        {"writable by others", S_IFDIR | 0703, me, false},
        {"sticky and open", S_IFDIR | 01777, me, false},
        {"another user's", S_IFDIR | 0700, me + 1, false},
        {"root's", S_IFDIR | 0700, 0, false},
        {"a link", S_IFLNK | 0700, me, false},
        {"a file", S_IFREG | 0600, me, false},
    };
    for (const Case& c : cases) {
        // A made-up record covers root's and another user's folders without needing the rights to
        // create them.
        struct stat st {};
        st.st_mode = c.mode;
        st.st_uid = c.owner;
        EXPECT_EQ(RuntimeDir::CheckStatus(st, me).empty(), c.accepted) << c.what;
    }
}

TEST(RuntimeDirTest, TheFolderIsCreatedPrivateUnderTheRuntimeFolder)
{
    const std::string& path = RuntimeDir::Path();
    EXPECT_EQ(path, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vamber");
    struct stat st {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(RuntimeDir::ProcessFile(42, ".sock"), path + "/p42.sock");
}

TEST(PeerCredentialsTest, APeerOfAnotherUserIsRefused)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Both ends of the pair were made by this process, so the peer's process id is our own.
    EXPECT_EQ(PeerCredentials::Verify(fds[0], geteuid()), getpid());
    EXPECT_EQ(PeerCredentials::Verify(fds[0], geteuid() + 1), std::nullopt);
    close(fds[0]);
    close(fds[1]);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(PeerCredentials::Verify(fd, geteuid()), std::nullopt) << "an unconnected socket has no peer";
    close(fd);
    EXPECT_EQ(PeerCredentials::Verify(-1, geteuid()), std::nullopt);
}
